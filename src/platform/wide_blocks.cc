/*
 * Keeps the flag that WideBlocksUsable reads, set from the processor at start-up and changed by
 * UseWideBlocks.
 */
#include "platform/wide_blocks.h"

#ifdef VANTROPE_WIDE_BLOCKS
#include <sys/platform/x86.h>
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

namespace wide_blocks_detail {
bool usable = ProcessorHasWideBlocks();
}  // namespace wide_blocks_detail

bool UseWideBlocks(bool wanted) {
  const bool was = wide_blocks_detail::usable;
  wide_blocks_detail::usable = wanted && ProcessorHasWideBlocks();
  // Handing this value to a later call restores the flag.
  return was;
}

}  // namespace vantrope::platform
