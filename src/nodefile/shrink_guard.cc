#include "nodefile/shrink_guard.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

#include "io/console_message.h"
#include "platform/platform.h"

namespace vantrope {

std::uint64_t CountLineFeeds(const Str255& name) {
  platform::Platform& system = platform::CurrentPlatform();
  platform::FileHandle file;
  if (!system.OpenForReadingWhenFree(name, &file)) return 0;
  constexpr std::int64_t kChunk = 64 * 1024;
  const auto buffer = std::make_unique<char[]>(kChunk);
  std::uint64_t count = 0;
  std::int64_t got;
  while ((got = system.ReadBytes(file, buffer.get(), kChunk)) > 0)
    count += static_cast<std::uint64_t>(std::count(buffer.get(), buffer.get() + got, '\n'));
  system.CloseFile(file);
  return got < 0 ? 0 : count;
}

bool ShrinksTooMuch(std::int64_t new_lines, std::uint64_t old_lines, int percent) {
  const auto kept_share = static_cast<std::uint64_t>(100 - percent);
  const auto new_weight = static_cast<std::uint64_t>(new_lines) * 100;
  // An old file too large for the product (far beyond any node file) always outweighs.
  if (old_lines > std::numeric_limits<std::uint64_t>::max() / 100) return kept_share > 0;
  return new_weight < old_lines * kept_share;
}

bool KeepOldNodeFile(const Settings& settings, std::int32_t new_lines,
                     std::optional<std::uint64_t> counted_old_lines, Console& console) {
  // Without MAXSHRINK an empty result still never replaces a file that has lines: it would
  // take every link of the mailer down. Any share below 100 keeps it exactly then.
  constexpr int kKeepsAnyLine = 0;
  if (!settings.MAXSHRINK && new_lines != 0) return false;
  const int percent = settings.MAXSHRINK ? *settings.MAXSHRINK : kKeepsAnyLine;
  if (settings.NODEFILE.Empty()) return false;
  // Anything but a regular file (a device, a FIFO) is written in place as usual; a FIFO
  // is never opened here, since that would wait for a writer.
  if (!platform::CurrentPlatform().IsRegularFile(settings.NODEFILE)) return false;
  const std::uint64_t old_lines =
      counted_old_lines ? *counted_old_lines : CountLineFeeds(settings.NODEFILE);
  if (!ShrinksTooMuch(new_lines, old_lines, percent)) return false;
  // Written in pieces, so that a long name cannot cut the counts off the line.
  console.WriteText("! node file kept: ");
  WriteQuoted(console, settings.NODEFILE);
  console.WriteText(": ");
  console.WriteNumber(new_lines);
  console.WriteText(" lines would replace ");
  const std::string old_count = std::to_string(old_lines);
  console.WriteBytes(old_count.data(), static_cast<long>(old_count.size()));
  console.EndLine();
  return true;
}

}  // namespace vantrope
