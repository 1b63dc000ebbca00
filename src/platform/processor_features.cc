#include "platform/processor_features.h"

#ifdef VANTROPE_PROCESSOR_FEATURES_KNOWN
// The header's inline functions return _Bool, a C type that clang does not take in C++
// (g++ does): the C++ name stands for it while the header is read.
#if defined(__clang__)
#define _Bool bool  // NOLINT(bugprone-reserved-identifier)
#endif
#include <sys/platform/x86.h>
#if defined(__clang__)
#undef _Bool
#endif
#endif

namespace vantrope::platform {

namespace {

bool ProcessorHasWideBlocks() {
#ifdef VANTROPE_WIDE_BLOCKS
  return CPU_FEATURE_ACTIVE(AVX2);
#else
  return false;
#endif
}

}  // namespace

#ifdef VANTROPE_PROCESSOR_FEATURES_KNOWN
// "Active": the processor has it and the system lets it be used (for AVX2, keeps the
// registers across a switch of threads).
bool ProcessorHasCarryLess() {
  return CPU_FEATURE_ACTIVE(PCLMULQDQ) && CPU_FEATURE_ACTIVE(SSSE3);
}

bool ProcessorHasWideCarryLess() {
  return ProcessorHasCarryLess() && CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(VPCLMULQDQ);
}
#endif

namespace wide_blocks_detail {
bool usable = ProcessorHasWideBlocks();
}  // namespace wide_blocks_detail

bool UseWideBlocks(bool wanted) {
  const bool was = wide_blocks_detail::usable;
  wide_blocks_detail::usable = wanted && ProcessorHasWideBlocks();
  return was;
}

}  // namespace vantrope::platform
