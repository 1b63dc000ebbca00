#include "platform/platform.h"

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace vantrope::platform {
namespace {

// Read by every thread that does file work, set only by a test before any of them starts.
std::atomic<Platform*> override_platform{nullptr};

}  // namespace

int Platform::ParsingThreads() {
  const char* const setting = std::getenv("VANTROPE_THREADS");
  if (setting != nullptr) {
    const std::string_view text(setting);
    int threads = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), threads);
    if (error == std::errc() && end == text.data() + text.size() && threads >= 1 && threads <= 64) {
      return threads;
    }
  }
  constexpr int kMostThreads = 16;  // past that the applying thread is the bottleneck anyway
  const int processors = AvailableProcessors();
  return processors < 1 ? 1 : processors > kMostThreads ? kMostThreads : processors;
}

bool Platform::NextData(FileHandle /*handle*/, std::uint64_t /*offset*/,
                        std::uint64_t* /*data_at*/) {
  return false;
}

int Platform::AvailableProcessors() const {
  return 1;
}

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
