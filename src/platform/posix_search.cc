/*
 * Finds files through whatever FolderReader it is handed. SearchFolder splits the pattern after
 * its last slash, lists the folder once, drops names that don't match, and asks for the type and
 * time only of those left. Visits come last, in sorted order.
 */
#include "platform/posix_search.h"

#include <algorithm>

#include "platform/system_path.h"
#include "text/text_utils.h"
#include "text/wildcard_match.h"

namespace vantrope::platform {

Str255 SlashDirectoryPart(const Str255& pattern) {
  for (int position = pattern.Length(); position >= 1; --position) {
    if (pattern.At(position) == '/') return SubText(pattern, 1, position);
  }
  return Str255();
}

int SearchFolder(const Str255& pattern, FolderReader& reader, const DirectoryVisitor& visit) {
  const Str255 directory = SlashDirectoryPart(pattern);
  if (HasWildcards(directory)) return 0;
  std::string folder;
  if (!ToSystemPath(directory, &folder)) return 0;
  const Str255 name_pattern =
      UpcaseText(SubText(pattern, directory.Length() + 1, Str255::kCapacity));

  std::vector<std::string> names;
  if (!reader.ListNames(folder, &names)) return 0;
  std::erase_if(names, [&](const std::string& name) {
    return name == "." || name == ".." ||
           !WildcardMatch(UpcaseText(Str255::FromView(name)), name_pattern);
  });
  std::sort(names.begin(), names.end());

  int visited = 0;
  for (std::string& name : names) {
    LocalTime time;
    if (!reader.RegularFileTime(folder + name, &time)) continue;
    // The name is moved from only now, after its path was built from it.
    visit(DirectoryEntry{std::move(name), PackDosTimestamp(time)});
    ++visited;
  }
  return visited;
}

}  // namespace vantrope::platform
