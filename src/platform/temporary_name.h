// The name of the temporary file written in place of a file that is replaced whole.
// Shared by the platform implementations; allocates nothing, so that it can be made where
// memory has run out and copied where a signal handler finds it.
#ifndef VANTROPE_PLATFORM_TEMPORARY_NAME_H_
#define VANTROPE_PLATFORM_TEMPORARY_NAME_H_

#include <cstddef>

namespace vantrope::platform {

// Writes the target's path with ".<process>-<attempt>.tmp" after it into out (size bytes,
// its zero byte included), the target's own name cut where the whole would pass the 255
// bytes a name in a folder may have; separators are the bytes that end a folder's part
// of the path. False when the name does not fit in out.
bool TemporaryName(const char* target, const char* separators, unsigned long process,
                   unsigned attempt, char* out, std::size_t size);

// True when entry, a name found in the target's folder, is one that TemporaryName gives
// for the target whose own name (without its folder) is target_name; *process is then the
// process number in it. So a run can find the temporary files of runs that were killed.
bool IsTemporaryNameOf(const char* target_name, const char* entry, unsigned long* process);

}  // namespace vantrope::platform

#endif  // VANTROPE_PLATFORM_TEMPORARY_NAME_H_
