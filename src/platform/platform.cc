#include "platform/platform.h"

#include <atomic>

namespace vantrope::platform {
namespace {

// Read by every thread that does file work, set only by a test before any of them starts.
std::atomic<Platform*> override_platform{nullptr};

}  // namespace

Platform& CurrentPlatform() {
  Platform* const platform = override_platform.load(std::memory_order_acquire);
  return platform != nullptr ? *platform : SystemPlatform();
}

ScopedPlatformOverride::ScopedPlatformOverride(Platform& platform)
    : previous_(override_platform.exchange(&platform, std::memory_order_acq_rel)) {}

ScopedPlatformOverride::~ScopedPlatformOverride() {
  override_platform.store(previous_, std::memory_order_release);
}

}  // namespace vantrope::platform
