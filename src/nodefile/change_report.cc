/*
 * Compares the node file on disk with the lines the registry now gives, and prints counts and
 * samples of the difference. ShowNodeFileChanges chooses the old name by the kind of path, then
 * hands CompareLines two adapters: one yields the old file's bytes, the other formats registry
 * entries line by line. CompareLines fills a LineChanges, from which the printing helpers work.
 * The call has to come before the node file is replaced, since the old side is read from disk at
 * that moment.
 */
#include "nodefile/change_report.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "nodefile/line_changes.h"
#include "nodefile/node_line_template.h"
#include "platform/platform.h"

namespace vantrope {
namespace {

// The old file as it was before the run, read at offsets: nothing for a file that cannot
// be opened. A hole of a sparse file is given as the zeros it reads as, without a read,
// which would fill the system's cache with pages of zeros.
class OldFile final : public ByteSource {
 public:
  explicit OldFile(const Str255& name) {
    // An empty name and a failed open both leave the handle closed, so Read gives 0 at once and
    // the old side counts as empty.
    if (!name.Empty() && !platform::CurrentPlatform().OpenForReadingWhenFree(name, &handle_)) {
      handle_ = platform::FileHandle();
    }
  }
  ~OldFile() override { Close(); }
  OldFile(const OldFile&) = delete;
  OldFile& operator=(const OldFile&) = delete;

  std::int64_t Read(unsigned char* buffer, std::int64_t capacity) override {
    if (!handle_.IsOpen()) return 0;
    platform::Platform& system = platform::CurrentPlatform();
    std::uint64_t data_at = 0;
    // With offset_ at 4096, data_at at 12288 and a capacity of 65536, this hands out 8192 zeros
    // and moves offset_ to 12288, where the next call reads real data. A hole larger than capacity
    // takes several calls.
    if (system.NextData(handle_, offset_, &data_at) && data_at > offset_) {
      const std::uint64_t zeros = data_at - offset_;
      const std::int64_t count = zeros < static_cast<std::uint64_t>(capacity)
                                     ? static_cast<std::int64_t>(zeros)
                                     : capacity;
      std::memset(buffer, 0, static_cast<std::size_t>(count));
      offset_ += static_cast<std::uint64_t>(count);
      return count;
    }
    const std::int64_t got = system.ReadBytesAt(handle_, offset_, buffer, capacity);
    // An end of file (0) or an error (negative) goes to the caller as it is and leaves the offset
    // alone.
    if (got > 0) offset_ += static_cast<std::uint64_t>(got);
    return got;
  }
  bool Close() override {
    if (handle_.IsOpen()) platform::CurrentPlatform().CloseFile(handle_);
    // Resetting the handle lets Close run twice, once by explicit call and again from the
    // destructor, without closing the file a second time.
    handle_ = platform::FileHandle();
    return true;
  }

 private:
  platform::FileHandle handle_;
  std::uint64_t offset_ = 0;
};

// The node file's lines as the writer makes them.
class RegistryLines : public NewLines {
 public:
  RegistryLines(const Str255& format, const NodeRegistry& registry)
      : template_(format), registry_(registry) {}
  void ForEach(const std::function<void(std::string_view line)>& visit) const override {
    registry_.Walk([&](const NodeEntry& entry) {
      // The buffer lives for one entry only, so the view passed to visit must not be kept after it
      // returns.
      unsigned char line[Str255::kCapacity];
      const int length = template_.FormatInto(entry, line);
      visit(
          std::string_view(reinterpret_cast<const char*>(line), static_cast<std::size_t>(length)));
    });
  }

 private:
  const NodeLineTemplate template_;
  // Held by reference: the registry must outlive this object.
  const NodeRegistry& registry_;
};

void PrintCount(Console& console, const char* label, std::uint64_t count) {
  console.WriteText(label);
  const std::string number = std::to_string(count);
  console.WriteBytes(number.data(), static_cast<long>(number.size()));
  console.EndLine();
}

// The lines shown after mark and a blank, then "... N more" for those not shown.
void PrintLines(Console& console, const char* mark, const ShownLines& lines, std::uint64_t total) {
  for (std::size_t i = 0; i < lines.Count(); ++i) {
    console.WriteText(mark);
    console.WriteBytes(lines[i].data(), static_cast<long>(lines[i].size()));
    console.EndLine();
  }
  // total counts the lines beyond those kept too: 25 removed with 10 shown prints "... 15 more".
  // The comparison also keeps the unsigned subtraction from wrapping.
  if (total > lines.Count()) {
    console.WriteText(mark);
    console.WriteText("... ");
    const std::string more = std::to_string(total - lines.Count());
    console.WriteBytes(more.data(), static_cast<long>(more.size()));
    console.WriteText(" more");
    console.EndLine();
  }
}

}  // namespace

std::optional<std::uint64_t> ShowNodeFileChanges(const Settings& settings,
                                                 const NodeRegistry& registry, Console& console) {
  // This tests whether SHOWCHANGES is set, which the dereference further down relies on.
  if (!settings.SHOWCHANGES || settings.NODEFILE.Empty()) return std::nullopt;
  Str255 old_name;
  switch (platform::CurrentPlatform().ClassifyPath(settings.NODEFILE)) {
    case platform::PathKind::kRegularFile:
      old_name = settings.NODEFILE;
      break;
    // old_name stays empty here, so the comparison still runs, against an empty old side.
    case platform::PathKind::kNothing:
      break;
    case platform::PathKind::kStandardOutput:
    case platform::PathKind::kOther:
      return std::nullopt;
  }
  OldFile old_file(old_name);
  LineChanges changes;
  const bool compared = CompareLines(old_file, RegistryLines(settings.FORMAT, registry),
                                     *settings.SHOWCHANGES, &changes);
  old_file.Close();
  if (!compared) {
    // The report is no reason to keep the node file from being written.
    console.WriteText("? not enough memory to show the changes");
    console.EndLine();
    return std::nullopt;
  }
  PrintCount(console, "* added lines     : ", changes.added);
  PrintCount(console, "* removed lines   : ", changes.removed);
  PrintLines(console, "- ", changes.removed_lines, changes.removed);
  PrintLines(console, "+ ", changes.added_lines, changes.added);
  // With nothing at the path there was no file to count, and nullopt keeps that apart from a count
  // of 0.
  if (old_name.Empty()) return std::nullopt;
  return changes.old_line_feeds;
}

}  // namespace vantrope
