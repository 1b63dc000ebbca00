/*
 * Supplies the behaviour a platform has unless its implementation overrides it, and decides which
 * platform callers get. The thread count comes from the environment setting or else the processor
 * count, then passes through the address-space limit; the check for a bad setting uses the same
 * parser, so both agree on what is valid. The current platform is one atomic pointer, null meaning
 * the system's own, which a scoped object swaps and later restores.
 */
#include "platform/platform.h"

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

namespace vantrope::platform {
namespace {

// Read by every thread that does file work, set only by a test before any of them starts.
std::atomic<Platform*> override_platform{nullptr};

// The count VANTROPE_THREADS sets: 1 to 64 in digits (leading zeros allowed); 0 where it
// is unset or holds anything else.
int ThreadSetting(const char* setting) {
  if (setting == nullptr) return 0;
  const std::string_view text(setting);
  int threads = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), threads);
  const bool digits = !text.empty() && text.front() >= '0' && text.front() <= '9';
  // The parse must reach the last byte: "8x" yields 8 but stops early, so the result is 0.
  const bool whole = error == std::errc() && end == text.data() + text.size();
  return digits && whole && threads >= 1 && threads <= 64 ? threads : 0;
}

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
  int threads = ThreadSetting(std::getenv("VANTROPE_THREADS"));
  if (threads == 0) {
    constexpr int kMostThreads = 16;  // past that the applying thread is the bottleneck anyway
    const int processors = AvailableProcessors();
    // The cap binds only the processor count: 40 processors give 16, while a setting of 64 stays
    // 64.
    threads = processors < 1 ? 1 : processors > kMostThreads ? kMostThreads : processors;
  }
  const int fitting = ThreadsWithinAddressSpace(threads);
  // Holds an override's answer to 1..threads: for 16 threads, 0 becomes 1 and 20 becomes 16.
  return fitting < 1 ? 1 : fitting > threads ? threads : fitting;
}

std::string Platform::EnvironmentVariable(const std::string& name) const {
  const char* const value = std::getenv(name.c_str());
  return value != nullptr ? std::string(value) : std::string();
}

bool Platform::NextData(FileHandle /*handle*/, std::uint64_t /*offset*/,
                        std::uint64_t* /*data_at*/) {
  return false;
}

int Platform::AvailableProcessors() const {
  return 1;
}

int Platform::ThreadsWithinAddressSpace(int threads) {
  return threads;
}

bool InvalidThreadSetting(Str255* value) {
  const char* const setting = std::getenv("VANTROPE_THREADS");
  // ThreadSetting gives 0 for unset and invalid alike, so null is tested first; a variable set to
  // nothing counts as invalid.
  if (setting == nullptr || ThreadSetting(setting) != 0) return false;
  *value = Str255(setting);
  return true;
}

Platform& CurrentPlatform() {
  Platform* const platform = override_platform.load(std::memory_order_acquire);
  return platform != nullptr ? *platform : SystemPlatform();
}

ScopedPlatformOverride::ScopedPlatformOverride(Platform& platform)
    : previous_(override_platform.exchange(&platform, std::memory_order_acq_rel)) {}

// Nested overrides must end in reverse order, since each restores the pointer it found.
ScopedPlatformOverride::~ScopedPlatformOverride() {
  override_platform.store(previous_, std::memory_order_release);
}

}  // namespace vantrope::platform
