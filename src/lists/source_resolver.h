// SourceResolver: turns a list's configured file name into the path of the one file to
// read. A fixed name is NODELISTPATH + name (never checked for existence); a pattern with
// "*" or "?" picks, among the matching files, the newest by DOS timestamp, ties going to
// the entry the directory search returns later. A path is never cut to fit 255 bytes:
// cut, it would name another file.
#ifndef VANTROPE_LISTS_SOURCE_RESOLVER_H_
#define VANTROPE_LISTS_SOURCE_RESOLVER_H_

#include <vector>

#include "platform/platform.h"
#include "text/str255.h"

namespace vantrope {

enum class Resolution {
  kFound,        // path names the file to read
  kPathTooLong,  // a fixed name whose path passes 255 bytes: path holds the first 255
                 // bytes, to show, never to open
  kNotFound,     // a pattern that matches no file (or none whose path fits); path not set
};

// A pattern's matches that are one of the files in passed_over (by identity, however their
// paths are written) take no part: a list's own diffs often share its name.
Resolution SourceResolver(const Str255& file_name, const Str255& nodelist_path, Str255* path,
                          const std::vector<platform::FileIdentity>& passed_over = {});

}  // namespace vantrope

#endif  // VANTROPE_LISTS_SOURCE_RESOLVER_H_
