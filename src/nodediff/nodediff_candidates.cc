/*
 * Gathers the files from all the names into one vector, then drops the list itself, sorts, and
 * drops repeats. The two kinds of name differ only in how path and timestamp are found.
 */
#include "nodediff/nodediff_candidates.h"

#include <algorithm>
#include <cstddef>

#include "platform/platform.h"
#include "text/text_utils.h"

namespace vantrope {
namespace {

bool Longer255(std::size_t length) {
  return length > static_cast<std::size_t>(Str255::kCapacity);
}

}  // namespace

std::vector<NodediffCandidate> FindNodediffCandidates(const std::vector<Str255>& names,
                                                      const Str255& nodelist_path,
                                                      const Str255& list_path) {
  platform::Platform& platform = platform::CurrentPlatform();
  std::vector<NodediffCandidate> candidates;
  for (const Str255& name : names) {
    if (name.Empty()) continue;
    // Worked out from the two lengths, since a joined Str255 holds at most 255 bytes and could not
    // show that it was cut.
    const std::size_t joined_length =
        static_cast<std::size_t>(nodelist_path.Length()) + static_cast<std::size_t>(name.Length());
    if (!HasWildcards(name)) {
      NodediffCandidate candidate{nodelist_path + name, 0};
      // The length is tested first, so that a cut path is never looked up: it could name another
      // file.
      if (!Longer255(joined_length) &&
          platform.RegularFileTimestamp(candidate.path, &candidate.timestamp)) {
        candidates.push_back(candidate);
      }
      continue;
    }
    const Str255 pattern = nodelist_path + name;
    const Str255 prefix = platform.DirectoryPart(pattern);
    platform.SearchDirectory(pattern, [&](const platform::DirectoryEntry& entry) {
      if (Longer255(static_cast<std::size_t>(prefix.Length()) + entry.name.size())) return;
      candidates.push_back({prefix + Str255::FromView(entry.name), entry.timestamp});
    });
  }
  std::erase_if(candidates,
                [&](const NodediffCandidate& candidate) { return candidate.path == list_path; });
  std::sort(candidates.begin(), candidates.end(),
            [](const NodediffCandidate& a, const NodediffCandidate& b) {
              // Newest first; on a tie "nodediff.b" comes before "nodediff.a".
              if (a.timestamp != b.timestamp) return a.timestamp > b.timestamp;
              return Compare(a.path, b.path) > 0;
            });
  // Drops only neighbours, so it must follow the sort, which puts entries of equal timestamp and
  // path side by side, as when "nodediff.d07" and "*" both find one file.
  candidates.erase(std::unique(candidates.begin(), candidates.end(),
                               [](const NodediffCandidate& a, const NodediffCandidate& b) {
                                 return a.path == b.path;
                               }),
                   candidates.end());
  return candidates;
}

}  // namespace vantrope
