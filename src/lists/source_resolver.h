// SourceResolver: turns a list's configured file name into the path of the one file to
// read. A fixed name is NODELISTPATH + name (found, never checked); a pattern with "*" or
// "?" picks, among the matching files, the newest by DOS timestamp, ties going to the
// entry the directory search returns later.
#ifndef VANTROPE_LISTS_SOURCE_RESOLVER_H_
#define VANTROPE_LISTS_SOURCE_RESOLVER_H_

#include "text/str255.h"

namespace vantrope {

// False when a pattern matches no file; path is then not set.
bool SourceResolver(const Str255& file_name, const Str255& nodelist_path, Str255* path);

}  // namespace vantrope

#endif  // VANTROPE_LISTS_SOURCE_RESOLVER_H_
