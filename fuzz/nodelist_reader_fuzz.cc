// Fuzz target: the input as a nodelist (after the settings bytes that list_fuzz_run.h
// describes), read by the NodelistReader and written out by the NodeFileWriter.
#include <cstddef>
#include <cstdint>

#include "list_fuzz_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vantrope::fuzz::RunListFuzz(vantrope::fuzz::ListKindUnderTest::kNodelist, data, size);
  return 0;
}
