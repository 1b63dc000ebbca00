// POSIX side of the platform interface: open/read/write on file descriptors, a file
// replaced whole (platform_posix_replacement.cc), opendir and
// stat for the directory search, /proc/self/exe for the executable's path.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/dos_timestamp.h"
#include "platform/platform.h"
#include "platform/posix_replacement.h"
#include "platform/posix_search.h"
#include "platform/system_path.h"
#include "text/text_utils.h"

namespace vantrope::platform {
namespace {

// The most one call to read or write is asked to move, so that the count fits every
// system's size_t and ssize_t; callers take what they get and come back for the rest.
constexpr std::int64_t kMostPerCall = std::int64_t{1} << 30;

// A negative count becomes 0 and a large one is cut to the limit: a request for 3 GiB asks the
// system for 1 GiB, so a short count is normal even on a regular file.
std::size_t Chunk(std::int64_t count) {
  return static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, kMostPerCall));
}

int Descriptor(FileHandle handle) {
  return static_cast<int>(handle.value);
}

// The address space a thread's stack takes: what a thread is started with.
std::uint64_t ThreadStackBytes() {
  std::uint64_t bytes = std::uint64_t{8} << 20;  // the usual default
#if defined(__GLIBC__)
  pthread_attr_t defaults;
  if (::pthread_getattr_default_np(&defaults) == 0) {
    std::size_t size = 0;
    if (::pthread_attr_getstacksize(&defaults, &size) == 0 && size > 0) bytes = size;
    ::pthread_attr_destroy(&defaults);
  }
#endif
  return bytes;
}

class SystemFolders final : public FolderReader {
 public:
  bool ListNames(const std::string& folder, std::vector<std::string>* names) override {
    // An empty folder stands for the current directory; opendir itself fails on an empty path. The
    // names found are appended to what the vector already holds, "." and ".." among them.
    DIR* stream = ::opendir(folder.empty() ? "." : folder.c_str());
    if (stream == nullptr) return false;
    while (const struct dirent* entry = ::readdir(stream))
      names->emplace_back(entry->d_name);
    ::closedir(stream);
    return true;
  }

  bool RegularFileTime(const std::string& path, LocalTime* time) override {
    struct stat info;
    // stat follows symbolic links, so a link to a regular file passes with the time of the file it
    // leads to.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    struct tm local;
    const time_t seconds = info.st_mtime;
    // The fields of struct tm count years from 1900 and months from 0: 124 and 0 become 2024 and
    // 1.
    if (::localtime_r(&seconds, &local) == nullptr) return false;
    *time = LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                      local.tm_hour,        local.tm_min,     local.tm_sec};
    return true;
  }
};

class PosixPlatform final : public Platform {
 public:
  bool OpenForReading(const Str255& name, FileHandle* handle) override {
    // An empty name means standard input; the handle's true flag keeps CloseFile from closing it.
    if (name.Empty()) {
      *handle = FileHandle{STDIN_FILENO, true};
      return true;
    }
    std::string path;
    if (!ToSystemPath(name, &path)) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    // open succeeds on a directory when only reading is asked, and the failure would come at the
    // first read; it is turned down here instead, with the descriptor closed first.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
      ::close(fd);
      return false;
    }
    *handle = FileHandle{fd, false};
    return true;
  }

  bool CreateForWriting(const Str255& name, FileHandle* handle) override {
    if (name.Empty()) {
      *handle = FileHandle{STDOUT_FILENO, true};
      return true;
    }
    std::string path;
    if (!ToSystemPath(name, &path)) return false;
    const int fd = posix::CreateInPlace(path.c_str());
    if (fd < 0) return false;
    *handle = FileHandle{fd, false};
    return true;
  }

  // The handle is set only for a temporary file or standard output; after any other result the
  // caller has none from here.
  Replacement BeginReplacement(const Str255& name, FileHandle* handle) override {
    return posix::BeginReplacement(name, handle);
  }

  // Closes the descriptor whether it succeeds or fails, so the handle must not go to CloseFile
  // afterwards.
  bool CommitReplacement(FileHandle handle) override { return posix::CommitReplacement(handle); }

  void AbandonReplacement() override { posix::AbandonReplacement(); }

  bool IsRegularFile(const Str255& name) override {
    std::string path;
    if (name.Empty() || !ToSystemPath(name, &path)) return false;
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  }

  bool IdentifyFile(const Str255& name, FileIdentity* identity) override {
    std::string path;
    struct stat info;
    if (name.Empty() || !ToSystemPath(name, &path) || ::stat(path.c_str(), &info) != 0) {
      return false;
    }
    *identity = FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                             static_cast<std::uint64_t>(info.st_ino)};
    return true;
  }

  PathKind ClassifyPath(const Str255& name) override {
    if (name.Empty()) return PathKind::kStandardOutput;
    std::string path;
    struct stat info;
    if (!ToSystemPath(name, &path) || ::stat(path.c_str(), &info) != 0) return PathKind::kNothing;
    // Tested before the comparison with standard output, so a terminal or pipe named by its path
    // is kOther even when output goes there.
    if (!S_ISREG(info.st_mode)) return PathKind::kOther;
    struct stat output;
    // Device and inode together identify a file under whatever name: with output redirected to
    // out.txt, the name out.txt gives kStandardOutput.
    const bool is_output = ::fstat(STDOUT_FILENO, &output) == 0 && output.st_dev == info.st_dev &&
                           output.st_ino == info.st_ino;
    return is_output ? PathKind::kStandardOutput : PathKind::kRegularFile;
  }

  bool RegularFileTimestamp(const Str255& name, std::uint32_t* timestamp) override {
    std::string path;
    if (name.Empty() || !ToSystemPath(name, &path)) return false;
    LocalTime time;
    if (!SystemFolders().RegularFileTime(path, &time)) return false;
    *timestamp = PackDosTimestamp(time);
    return true;
  }

  std::int64_t ReadBytes(FileHandle handle, void* buffer, std::int64_t capacity) override {
    for (;;) {
      const ssize_t got = ::read(Descriptor(handle), buffer, Chunk(capacity));
      if (got >= 0) return got;
      // A signal that arrives before any byte is read is no error, and the call is repeated.
      // Otherwise 0 is the end of the file and -1 a failure.
      if (errno != EINTR) return -1;
    }
  }

  // Loops until everything is written, as one call may take less than asked. When it returns
  // false, part of the bytes may already be in the file.
  bool WriteBytes(FileHandle handle, const void* bytes, std::int64_t count) override {
    const char* next = static_cast<const char*>(bytes);
    while (count > 0) {
      const ssize_t put = ::write(Descriptor(handle), next, Chunk(count));
      if (put < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      next += put;
      count -= put;
      // Counts towards the early sending to disk, which goes in steps of 8 MiB; descriptors other
      // than the pending replacement's are ignored there.
      posix::NoteWritten(Descriptor(handle), put);
    }
    return true;
  }

  bool FileSize(FileHandle handle, std::uint64_t* size) override {
    struct stat info;
    if (::fstat(Descriptor(handle), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    *size = static_cast<std::uint64_t>(info.st_size);
    return true;
  }

#ifdef SEEK_DATA
  bool NextData(FileHandle handle, std::uint64_t offset, std::uint64_t* data_at) override {
    const int descriptor = Descriptor(handle);
    const off_t found = ::lseek(descriptor, static_cast<off_t>(offset), SEEK_DATA);
    if (found >= 0) {
      *data_at = static_cast<std::uint64_t>(found);
      return true;
    }
    // No data at or after offset: a hole up to the end, or offset at or past the end.
    struct stat info;
    if (errno != ENXIO || ::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const auto size = static_cast<std::uint64_t>(info.st_size);
    *data_at = offset < size ? size : offset;
    return true;
  }
#endif

  std::int64_t ReadBytesAt(FileHandle handle, std::uint64_t offset, void* buffer,
                           std::int64_t capacity) override {
    for (;;) {
      // pread leaves the descriptor's own position alone, so ReadBytes continues where it was. On
      // a pipe it fails, giving -1.
      const ssize_t got =
          ::pread(Descriptor(handle), buffer, Chunk(capacity), static_cast<off_t>(offset));
      if (got >= 0) return got;
      if (errno != EINTR) return -1;
    }
  }

  bool CloseFile(FileHandle handle) override {
    if (!handle.IsOpen() || handle.is_standard) return true;
    // Not repeated after EINTR: Linux has released the descriptor by then, and its number may
    // already belong to another file.
    return ::close(Descriptor(handle)) == 0;
  }

  void PrepareStandardOutput() override {
    // A reader of standard output that has gone away (a pipe closed early) must not end
    // the run: a write to it then fails and loses its bytes like any other failed write.
    ::signal(SIGPIPE, SIG_IGN);
    // Nor must a file-size limit (ulimit -f): past it a write fails like on a full disk,
    // and the run reports it and removes its temporary file.
    ::signal(SIGXFSZ, SIG_IGN);
  }

  unsigned char DirectorySeparator() const override {
    return '/';
  }

  Str255 DirectoryPart(const Str255& pattern) const override {
    return SlashDirectoryPart(pattern);
  }

  int SearchDirectory(const Str255& pattern, const DirectoryVisitor& visit) override {
    SystemFolders folders;
    return SearchFolder(pattern, folders, visit);
  }

  Str255 ExecutablePath(const char* argv0) override {
    char buffer[4096];
    // readlink adds no terminating zero, so the name is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length > 0) return Str255::FromBytes(buffer, static_cast<std::size_t>(length));
    return argv0 == nullptr ? Str255() : Str255(argv0);
  }

  int AvailableProcessors() const override {
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Counts the processors this process may run on: held to 2 of 16, it gives 2. On failure the
    // count of online processors below serves, kept within 1 to 1024.
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
      const int count = CPU_COUNT(&allowed);
      if (count > 0) return count;
    }
#endif
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online < 1024 ? online : 1024) : 1;
  }

  // Under a limit on the address space (ulimit -v, prlimit --as), each thread's stack
  // takes room that the lists and the registry may need, and glibc reserves 64 MiB more
  // for each thread that allocates (a heap of its own, an arena): a 1,000,000-node list
  // ran out of memory at 512 MiB on 16 threads, and on 64 even at 2 GiB, where one thread
  // needs some 100 MiB. There the stacks get an eighth of the limit, and so do the arenas,
  // which the threads beyond them share; without a limit nothing changes.
  int ThreadsWithinAddressSpace(int threads) override {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return threads;
    const std::uint64_t share = static_cast<std::uint64_t>(limit.rlim_cur) / 8;
    const std::uint64_t stacks = share / ThreadStackBytes();
    const int fitting = stacks < 1                                     ? 1
                        : stacks < static_cast<std::uint64_t>(threads) ? static_cast<int>(stacks)
                                                                       : threads;
#if defined(__GLIBC__) && defined(M_ARENA_MAX)
    // The calling thread's heap is no such reservation.
    const std::uint64_t arena =
        sizeof(void*) == 8 ? std::uint64_t{64} << 20 : std::uint64_t{1} << 20;
    const std::uint64_t arenas = 1 + share / arena;
    ::mallopt(M_ARENA_MAX,
              arenas < static_cast<std::uint64_t>(fitting) ? static_cast<int>(arenas) : fitting);
#endif
    return fitting;
  }
};

}  // namespace

// The object is built on the first call, safely even from several threads, and each call returns
// the same one.
Platform& SystemPlatform() {
  static PosixPlatform platform;
  return platform;
}

}  // namespace vantrope::platform
