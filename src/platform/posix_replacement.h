// The POSIX replacement of a file whole (Platform::BeginReplacement and its kin): a
// temporary file beside it that takes over its owner, group, bits, ACL and extended
// attributes, renamed over it when complete (or the file written in place under a lock);
// signal handlers that remove the temporary file. Only platform_posix.cc calls it.
#ifndef VANTROPE_PLATFORM_POSIX_REPLACEMENT_H_
#define VANTROPE_PLATFORM_POSIX_REPLACEMENT_H_

#include <cstdint>

#include "platform/platform.h"
#include "text/str255.h"

namespace vantrope::platform::posix {

Replacement BeginReplacement(const Str255& name, FileHandle* handle);
bool CommitReplacement(FileHandle handle);
void AbandonReplacement();

// Opens path for writing in place, emptied; a regular file under an exclusive lock, held
// until the descriptor is closed, which every run's replacement of the file waits for.
// -1 on failure.
int CreateInPlace(const char* path);

// Told of every count of bytes written to a descriptor, so that the temporary file's
// bytes are handed to the disk as they come.
void NoteWritten(int descriptor, std::int64_t count);

}  // namespace vantrope::platform::posix

#endif  // VANTROPE_PLATFORM_POSIX_REPLACEMENT_H_
