// The one interface between vantrope and the operating system: files with the program's
// sharing rules, the standard streams, directory search with DOS timestamps, the running
// executable's path and the directory separator. platform_posix.cc and platform_win32.cc
// implement it; nothing else in the program includes a system header of its own.
#ifndef VANTROPE_PLATFORM_PLATFORM_H_
#define VANTROPE_PLATFORM_PLATFORM_H_

#include <cstdint>
#include <functional>

#include "text/str255.h"

namespace vantrope::platform {

// An open file or standard stream. Standard streams are never closed by CloseFile.
struct FileHandle {
  std::intptr_t value = -1;
  bool is_standard = false;
  bool IsOpen() const { return value != -1; }
};

// Opens an existing file for reading; an empty name gives standard input. Fails for a
// missing file, a directory, a file that may not be read (and on Windows one that another
// program holds open for writing).
bool OpenForReading(const Str255& name, FileHandle* handle);

// Creates a file, or empties an existing one, for writing; an empty name gives standard
// output. Fails for a directory, a missing directory or a place that may not be written.
bool CreateForWriting(const Str255& name, FileHandle* handle);

// Reads up to capacity bytes: the count read, 0 at the end, -1 on a read failure.
long ReadBytes(FileHandle handle, void* buffer, long capacity);

// Writes all count bytes; false on any failure.
bool WriteBytes(FileHandle handle, const void* bytes, long count);

// The size of a regular file and reading at an offset, for archive readers. Both fail
// on streams that cannot seek (pipes, terminals).
bool FileSize(FileHandle handle, std::uint64_t* size);
long ReadBytesAt(FileHandle handle, std::uint64_t offset, void* buffer, long capacity);

// Closes a file (a standard stream stays open); false when closing reports a failure,
// which for a written file means data may be lost.
bool CloseFile(FileHandle handle);

// Puts standard output into binary mode, so that each line ends in exactly one CR LF.
void PrepareStandardOutput();

// The byte NODELISTPATH receives when it does not end in one: "\" on Windows, "/" on POSIX.
unsigned char DirectorySeparator();

// The directory part of a search pattern: everything up to and including its last
// directory separator; empty when it has none.
Str255 DirectoryPart(const Str255& pattern);

struct DirectoryEntry {
  Str255 name;              // the entry's own name, cut at 255 bytes
  std::uint32_t timestamp;  // last-write time in local time, packed as DOS date and time
};

// Calls visit for every regular file (never a directory) whose name matches the pattern's
// last component, in the platform's order. Returns the number of entries visited.
int SearchDirectory(const Str255& pattern, const std::function<void(const DirectoryEntry&)>& visit);

// The first 255 bytes of the running executable's full path, in the console's code page.
Str255 ExecutablePath(const char* argv0);

}  // namespace vantrope::platform

#endif  // VANTROPE_PLATFORM_PLATFORM_H_
