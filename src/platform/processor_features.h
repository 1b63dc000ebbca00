// What the processor can do, for the searches and the CRC that run over every byte of a
// list: compare 32 bytes at once (AVX2, the "wide blocks"), and multiply without carries
// (the CRC's folding). Where the build targets x86-64 with a C library that tells what it
// found at the program's start, that is asked of the library: asking the processor costs
// some 5 microseconds a time in a virtual machine. The wide forms of the searches are
// compiled beside the others, each for such a processor alone; elsewhere, and on a
// processor without AVX2, the sixteen-byte forms run.
#ifndef VANTROPE_PLATFORM_PROCESSOR_FEATURES_H_
#define VANTROPE_PLATFORM_PROCESSOR_FEATURES_H_

#include <cstddef>  // brings in the C library's version macros

#if defined(__x86_64__) && defined(__GLIBC__) && (defined(__GNUC__) || defined(__clang__)) && \
    __has_include(<sys/platform/x86.h>)
// The C library tells what the processor can do.
#define VANTROPE_PROCESSOR_FEATURES_KNOWN 1
#define VANTROPE_WIDE_BLOCKS 1
// Marks a function compiled for processors with AVX2, called only when WideBlocksUsable().
#define VANTROPE_WIDE_BLOCKS_TARGET [[gnu::target("avx2")]]
#endif

namespace vantrope::platform {

#ifdef VANTROPE_PROCESSOR_FEATURES_KNOWN
// PCLMULQDQ and SSSE3: folding sixteen bytes at a time.
bool ProcessorHasCarryLess();
// Also AVX2 and VPCLMULQDQ, with the system keeping the 256-bit registers: 32 bytes.
bool ProcessorHasWideCarryLess();
#endif

namespace wide_blocks_detail {
extern bool usable;
}  // namespace wide_blocks_detail

// True when the wide forms of the searches run: decided once, as the program starts.
inline bool WideBlocksUsable() {
  return wide_blocks_detail::usable;
}

// For tests of the other forms on a processor that has AVX2: sets what WideBlocksUsable
// answers (never true where the processor or the build lacks it) and gives what it was.
bool UseWideBlocks(bool wanted);

}  // namespace vantrope::platform

#endif  // VANTROPE_PLATFORM_PROCESSOR_FEATURES_H_
