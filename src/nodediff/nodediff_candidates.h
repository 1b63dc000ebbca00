// The files a list's NODEDIFF lines name, found as list files are found: a fixed name is
// NODELISTPATH + name when that is a regular file; a pattern gives every matching file (not
// only the newest). No path is cut to fit 255 bytes: a longer one takes no part. A path
// found twice counts once, and the list's own file is never among them.
#ifndef VANTROPE_NODEDIFF_NODEDIFF_CANDIDATES_H_
#define VANTROPE_NODEDIFF_NODEDIFF_CANDIDATES_H_

#include <cstdint>
#include <vector>

#include "text/str255.h"

namespace vantrope {

struct NodediffCandidate {
  Str255 path;
  std::uint32_t timestamp;  // packed DOS date and time, compared as unsigned
};

// The candidates newest first; of equal timestamps, the path sorting last by bytes first.
std::vector<NodediffCandidate> FindNodediffCandidates(const std::vector<Str255>& names,
                                                      const Str255& nodelist_path,
                                                      const Str255& list_path);

}  // namespace vantrope

#endif  // VANTROPE_NODEDIFF_NODEDIFF_CANDIDATES_H_
