#include "nodefile/change_report.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "nodefile/line_changes.h"
#include "nodefile/node_line_template.h"
#include "platform/platform.h"

namespace vantrope {
namespace {

// The whole file; false when it cannot be opened or read to its end.
bool ReadWholeFile(const Str255& name, std::string* text) {
  platform::Platform& system = platform::CurrentPlatform();
  platform::FileHandle file;
  if (!system.OpenForReadingWhenFree(name, &file)) return false;
  std::uint64_t size = 0;
  if (system.FileSize(file, &size)) text->reserve(static_cast<std::size_t>(size));
  constexpr std::int64_t kChunk = 64 * 1024;
  const auto buffer = std::make_unique<char[]>(kChunk);
  std::int64_t got;
  while ((got = system.ReadBytes(file, buffer.get(), kChunk)) > 0)
    text->append(buffer.get(), static_cast<std::size_t>(got));
  system.CloseFile(file);
  return got == 0;
}

// The node file's lines as the writer makes them.
class RegistryLines : public NewLines {
 public:
  RegistryLines(const Str255& format, const NodeRegistry& registry)
      : template_(format), registry_(registry) {}
  void ForEach(const std::function<void(std::string_view line)>& visit) const override {
    registry_.Walk([&](const NodeEntry& entry) {
      unsigned char line[Str255::kCapacity];
      const int length = template_.FormatInto(entry, line);
      visit(
          std::string_view(reinterpret_cast<const char*>(line), static_cast<std::size_t>(length)));
    });
  }

 private:
  const NodeLineTemplate template_;
  const NodeRegistry& registry_;
};

void PrintCount(Console& console, const char* label, std::uint64_t count) {
  console.WriteText(label);
  const std::string number = std::to_string(count);
  console.WriteBytes(number.data(), static_cast<long>(number.size()));
  console.EndLine();
}

// The lines shown after mark and a blank, then "... N more" for those not shown.
void PrintLines(Console& console, const char* mark, const std::vector<std::string>& lines,
                std::uint64_t total) {
  for (const std::string& line : lines) {
    console.WriteText(mark);
    console.WriteBytes(line.data(), static_cast<long>(line.size()));
    console.EndLine();
  }
  if (total > lines.size()) {
    console.WriteText(mark);
    console.WriteText("... ");
    const std::string more = std::to_string(total - lines.size());
    console.WriteBytes(more.data(), static_cast<long>(more.size()));
    console.WriteText(" more");
    console.EndLine();
  }
}

}  // namespace

void ShowNodeFileChanges(const Settings& settings, const NodeRegistry& registry, Console& console) {
  if (!settings.SHOWCHANGES || settings.NODEFILE.Empty()) return;
  std::string old_text;
  switch (platform::CurrentPlatform().ClassifyPath(settings.NODEFILE)) {
    case platform::PathKind::kRegularFile:
      if (!ReadWholeFile(settings.NODEFILE, &old_text)) old_text.clear();
      break;
    case platform::PathKind::kNothing:
      break;
    case platform::PathKind::kStandardOutput:
    case platform::PathKind::kOther:
      return;
  }
  const LineChanges changes =
      CompareLines(old_text, RegistryLines(settings.FORMAT, registry), *settings.SHOWCHANGES);
  PrintCount(console, "* added lines     : ", changes.added);
  PrintCount(console, "* removed lines   : ", changes.removed);
  PrintLines(console, "- ", changes.removed_lines, changes.removed);
  PrintLines(console, "+ ", changes.added_lines, changes.added);
}

}  // namespace vantrope
