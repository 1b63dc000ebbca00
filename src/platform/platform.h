// The one interface between vantrope and the operating system: files with the program's
// sharing rules, files replaced whole, the standard streams, directory search with DOS
// timestamps, the running executable's path and the directory separator.
// platform_posix.cc and platform_win32.cc implement it for the system the program runs
// on; a test can put another implementation (fake_platform.h) in its place. Nothing else
// in the program includes a system header.
#ifndef VANTROPE_PLATFORM_PLATFORM_H_
#define VANTROPE_PLATFORM_PLATFORM_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "text/str255.h"

namespace vantrope::platform {

// An open file or standard stream, valid with the platform that opened it. Standard
// streams are never closed by CloseFile.
struct FileHandle {
  std::intptr_t value = -1;
  bool is_standard = false;
  bool IsOpen() const { return value != -1; }
};

struct DirectoryEntry {
  std::string name;         // the entry's own name, whole, however long
  std::uint32_t timestamp;  // last-write time in local time, packed as DOS date and time
};

// Which file a name stands for, so that two names of one file (a link, "./" before a
// name) are told from two files: device and inode on POSIX, volume serial and file index
// on Windows.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

using DirectoryVisitor = std::function<void(const DirectoryEntry&)>;

// How a file that is to be replaced whole is begun (Platform::BeginReplacement).
enum class Replacement {
  kTemporaryFile,   // the handle is open on the temporary file
  kInPlace,         // write the file itself with CreateForWriting: a device, a FIFO, a
                    // file a rename would change for some reader (other names, an owner,
                    // group or ACL the new file cannot have), or a folder where no
                    // temporary file can be made
  kStandardOutput,  // the file is the one standard output writes to: the handle is
                    // standard output, so the lines follow the report written there
  kRefused,         // an existing file that may not be written, or no temporary file could
                    // be created; nothing was created
};

// What a name stands for, to a report on a file's contents.
enum class PathKind {
  kRegularFile,     // a regular file, also through symbolic links
  kNothing,         // no file at all, or one whose status cannot be read
  kStandardOutput,  // the file standard output writes to (also the empty name)
  kOther,           // a folder, a device, a FIFO, a socket
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Opens an existing file for reading; an empty name gives standard input. Fails for a
  // missing file, a directory, a file that may not be read (and on Windows one that
  // another program holds open for writing).
  virtual bool OpenForReading(const Str255& name, FileHandle* handle) = 0;

  // As OpenForReading, for a file that another program may hold for a moment (the node
  // file, which a mailer reads and concurrent runs replace): where the system refuses the
  // open for that reason (on Windows a sharing violation), it is tried again for up to 2
  // seconds. Elsewhere the same as OpenForReading.
  virtual bool OpenForReadingWhenFree(const Str255& name, FileHandle* handle);

  // Creates a file, or empties an existing one, for writing; an empty name gives standard
  // output. Fails for a directory, a missing directory or a place that may not be written.
  // A regular file is held under an exclusive lock until it is closed (on Windows: opened
  // with read sharing only), which every replacement of it waits for, so that two runs
  // writing one file at once never mix their bytes; it is emptied once the lock is held.
  virtual bool CreateForWriting(const Str255& name, FileHandle* handle) = 0;

  // Replacing a file whole: the bytes go to a new temporary file beside it (beside the
  // file a symbolic link points to), created so that it never replaces another file and
  // given the owner, group, permission bits, ACL and extended attributes of the file it
  // replaces, which CommitReplacement then flushes to the disk and renames over it (once
  // no run writes the old file in place: CreateForWriting's lock); where the new file
  // could not be all that (replacement_choice.h), the file is written in place. One
  // replacement at a time per process; while it is under way, a signal that ends the
  // process (on Windows a console control event) removes the temporary file before ending
  // the process as it would have ended anyway. BeginReplacement allocates nothing from the
  // heap.
  virtual Replacement BeginReplacement(const Str255& name, FileHandle* handle) = 0;
  // Flushes, closes and renames the temporary file over the file it replaces (where the
  // rename is refused but the file may be written, as in a sticky folder or for a
  // bind-mounted file, copies it into the file in place); false, with the temporary file
  // removed and the old file as it was, when any step before the copy fails.
  virtual bool CommitReplacement(FileHandle handle) = 0;
  // Closes and removes the temporary file of a replacement under way, if any; the file it
  // was to replace stays as it was. Allocates nothing, so that a run ending on a fatal
  // error can call it.
  virtual void AbandonReplacement() = 0;

  // True when name names an existing regular file, also through a symbolic link; false
  // for a missing file, a directory, a device, a FIFO and the empty name. Opens nothing
  // that could block (a FIFO).
  virtual bool IsRegularFile(const Str255& name) = 0;
  // The same test, giving the file's timestamp as a directory search gives it (the last
  // write, in local time, packed as DOS date and time): for a file named without wildcards.
  virtual bool RegularFileTimestamp(const Str255& name, std::uint32_t* timestamp) = 0;

  // The identity of the existing file that name names, also through symbolic links; false
  // when there is none (or the empty name). Opens nothing that could block (a FIFO).
  virtual bool IdentifyFile(const Str255& name, FileIdentity* identity) = 0;

  // What name names; opens nothing that could block (a FIFO).
  virtual PathKind ClassifyPath(const Str255& name) = 0;

  // Reads up to capacity bytes: the count read, 0 at the end, -1 on a read failure. It
  // may read fewer bytes than there are.
  virtual std::int64_t ReadBytes(FileHandle handle, void* buffer, std::int64_t capacity) = 0;

  // Writes all count bytes; false on any failure.
  virtual bool WriteBytes(FileHandle handle, const void* bytes, std::int64_t count) = 0;

  // The size of a regular file and reading at an offset, for archive readers. Both fail
  // on streams that cannot seek (pipes, terminals). ReadBytesAt counts as ReadBytes does
  // and leaves the position of ReadBytes alone.
  virtual bool FileSize(FileHandle handle, std::uint64_t* size) = 0;
  virtual std::int64_t ReadBytesAt(FileHandle handle, std::uint64_t offset, void* buffer,
                                   std::int64_t capacity) = 0;

  // Where the next bytes the file holds lie, from offset on, for a reader that may pass a
  // hole of a sparse file (which reads as zeros) without reading it: *data_at is offset
  // itself where data lies there, the file's size where only a hole follows. False where
  // the system cannot tell; the caller then reads on. May move the position of ReadBytes.
  virtual bool NextData(FileHandle handle, std::uint64_t offset, std::uint64_t* data_at);

  // Closes a file (a standard stream stays open); false when closing reports a failure,
  // which for a written file means data may be lost.
  virtual bool CloseFile(FileHandle handle) = 0;

  // Puts standard output into binary mode, so that each line ends in exactly one CR LF.
  virtual void PrepareStandardOutput() = 0;

  // The byte NODELISTPATH receives when it does not end in one: "\" on Windows, "/" on
  // POSIX.
  virtual unsigned char DirectorySeparator() const = 0;

  // True when path ends in the byte DirectorySeparator gives, so that NODELISTPATH needs
  // none appended. On Windows a byte 0x5C that is the second byte of a double-byte
  // character of the ANSI code page is no backslash.
  virtual bool EndsInSeparator(const Str255& path) const;

  // The directory part of a search pattern: everything up to and including its last
  // directory separator (on Windows never the second byte of a double-byte character);
  // empty when it has none.
  virtual Str255 DirectoryPart(const Str255& pattern) const = 0;

  // Calls visit for every regular file (never a directory) whose name matches the
  // pattern's last component, in the platform's order. Returns the number of entries
  // visited.
  virtual int SearchDirectory(const Str255& pattern, const DirectoryVisitor& visit) = 0;

  // The command line's parameters (argv[1..] as the C runtime splits them), as bytes in
  // the system's code page. On Windows a parameter whose characters lie outside the ANSI
  // code page arrives there as a look-alike or "?"; the platform keeps its wide form, so
  // that a file named by it (the -c name) is opened as the file the user named.
  virtual std::vector<std::string> CommandLineParameters(int argc, char** argv);

  // The first 255 bytes of the running executable's full path, in the console's code page.
  virtual Str255 ExecutablePath(const char* argv0) = 0;

  // How many threads the lists are parsed on: the number in the environment variable
  // VANTROPE_THREADS (1 to 64) where it is set, otherwise the processors the process may
  // run on, at most 16 (1: one thread reads and parses, as for a short list); fewer where
  // that many would not fit in the process's address space (ThreadsWithinAddressSpace).
  virtual int ParsingThreads();
  // The value of the environment variable name; empty when it is not set.
  virtual std::string EnvironmentVariable(const std::string& name) const;
  // The processors the process may run on (its affinity); 1 where that is unknown, and
  // for a test's platform unless it says otherwise.
  virtual int AvailableProcessors() const;
  // How many of threads the process can run and still have room for its data: all of
  // them, unless a limit on its address space leaves room for fewer stacks (and the
  // memory the C library reserves for each thread, which it is then told to share).
  // Between 1 and threads.
  virtual int ThreadsWithinAddressSpace(int threads);
};

// True when VANTROPE_THREADS is set to something other than a number from 1 to 64 (which
// ParsingThreads then ignores); value gets its first 255 bytes, for a warning.
bool InvalidThreadSetting(Str255* value);

// The platform the program runs on; one instance for the whole run.
Platform& SystemPlatform();

// The platform every part of the program works with: SystemPlatform(), unless a test has
// put another one in its place.
Platform& CurrentPlatform();

// Makes platform the current one while this lives, for a test; the one before comes back
// after. Every file opened through it must be closed before it goes.
class ScopedPlatformOverride {
 public:
  explicit ScopedPlatformOverride(Platform& platform);
  ~ScopedPlatformOverride();
  ScopedPlatformOverride(const ScopedPlatformOverride&) = delete;
  ScopedPlatformOverride& operator=(const ScopedPlatformOverride&) = delete;

 private:
  Platform* previous_;
};

}  // namespace vantrope::platform

#endif  // VANTROPE_PLATFORM_PLATFORM_H_
