// The directory search by pattern on systems that have none of their own (POSIX): only the
// last component of the pattern may hold "*" and "?"; a name matches it with ASCII letters
// compared without regard to case; "." and ".." never match; only regular files take part
// (a symbolic link as the file it points to); names are taken in ascending byte order. The
// POSIX platform runs it over the real folders, the test fake over its folders in memory.
#ifndef VANTROPE_PLATFORM_POSIX_SEARCH_H_
#define VANTROPE_PLATFORM_POSIX_SEARCH_H_

#include <string>
#include <vector>

#include "platform/dos_timestamp.h"
#include "platform/platform.h"
#include "text/str255.h"

namespace vantrope::platform {

// What the search needs to know of a file system.
class FolderReader {
 public:
  virtual ~FolderReader() = default;
  // Every name in the folder (given with its final "/", or empty for the current folder),
  // in any order; "." and ".." may be among them. False when the folder cannot be read.
  virtual bool ListNames(const std::string& folder, std::vector<std::string>* names) = 0;
  // True when path names a regular file or a symbolic link to one; time is then its
  // last-write time on the local clock.
  virtual bool RegularFileTime(const std::string& path, LocalTime* time) = 0;
};

// Everything up to and including the last "/"; empty when there is none.
Str255 SlashDirectoryPart(const Str255& pattern);

// Visits the matching regular files of the pattern's folder, with their names as listed
// and their timestamps; the number visited. A folder part that holds a wildcard or cannot
// be read finds nothing.
int SearchFolder(const Str255& pattern, FolderReader& reader, const DirectoryVisitor& visit);

}  // namespace vantrope::platform

#endif  // VANTROPE_PLATFORM_POSIX_SEARCH_H_
