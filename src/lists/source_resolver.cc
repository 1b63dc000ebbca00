#include "lists/source_resolver.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "text/text_utils.h"

namespace vantrope {

Resolution SourceResolver(const Str255& file_name, const Str255& nodelist_path, Str255* path,
                          const std::vector<platform::FileIdentity>& passed_over) {
  if (!HasWildcards(file_name)) {
    *path = nodelist_path + file_name;
    return nodelist_path.Length() + file_name.Length() > Str255::kCapacity
               ? Resolution::kPathTooLong
               : Resolution::kFound;
  }
  platform::Platform& platform = platform::CurrentPlatform();
  const Str255 pattern = nodelist_path + file_name;
  // The path always names the file found, also when the pattern has a directory part:
  // the folder searched, then the entry's name.
  const Str255 prefix = platform.DirectoryPart(pattern);
  bool found = false;
  std::uint32_t newest = 0;
  platform.SearchDirectory(pattern, [&](const platform::DirectoryEntry& entry) {
    const std::size_t length = static_cast<std::size_t>(prefix.Length()) + entry.name.size();
    if (length > static_cast<std::size_t>(Str255::kCapacity)) return;
    const Str255 match = prefix + Str255::FromView(entry.name);
    if (!passed_over.empty()) {
      platform::FileIdentity identity;
      if (platform.IdentifyFile(match, &identity) &&
          std::find(passed_over.begin(), passed_over.end(), identity) != passed_over.end()) {
        return;
      }
    }
    // Of equal timestamps the entry taken later wins.
    if (!found || entry.timestamp >= newest) {
      found = true;
      newest = entry.timestamp;
      *path = match;
    }
  });
  return found ? Resolution::kFound : Resolution::kNotFound;
}

}  // namespace vantrope
