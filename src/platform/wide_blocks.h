// Wide blocks: whether the searches that run over every byte of a list may compare 32
// bytes at once (AVX2) on this processor. The wide forms are compiled beside the others,
// each for that processor alone, where the build targets x86-64 with a C library that
// tells what the processor can do without asking it again (asking costs some 5 microseconds a time
// in a virtual machine); elsewhere, and on a processor without AVX2, the sixteen-byte
// forms run.
#ifndef VANTROPE_PLATFORM_WIDE_BLOCKS_H_
#define VANTROPE_PLATFORM_WIDE_BLOCKS_H_

#include <cstddef>  // brings in the C library's version macros

#if defined(__x86_64__) && defined(__GLIBC__) && (defined(__GNUC__) || defined(__clang__)) && \
    __has_include(<sys/platform/x86.h>)
#define VANTROPE_WIDE_BLOCKS 1
// Marks a function compiled for processors with AVX2, called only when WideBlocksUsable().
#define VANTROPE_WIDE_BLOCKS_TARGET [[gnu::target("avx2")]]
#endif

namespace vantrope::platform {

namespace wide_blocks_detail {
extern bool usable;
}  // namespace wide_blocks_detail

// True when the wide forms run: decided once, as the program starts.
inline bool WideBlocksUsable() {
  return wide_blocks_detail::usable;
}

// For tests of the other forms on a processor that has AVX2: sets what WideBlocksUsable
// answers (never true where the processor or the build lacks it) and gives what it was.
bool UseWideBlocks(bool wanted);

}  // namespace vantrope::platform

#endif  // VANTROPE_PLATFORM_WIDE_BLOCKS_H_
