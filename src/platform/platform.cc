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

bool Platform::OpenForReadingWhenFree(const Str255& name, FileHandle* handle) {
  return OpenForReading(name, handle);
}

bool Platform::EndsInSeparator(const Str255& path) const {
  return !path.Empty() && path.Last() == DirectorySeparator();
}

std::vector<std::string> Platform::CommandLineParameters(int argc, char** argv) {
  std::vector<std::string> parameters;
  for (int i = 1; i < argc; ++i)
    parameters.emplace_back(argv[i]);
  return parameters;
}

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
