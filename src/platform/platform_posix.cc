// POSIX side of the platform interface: open/read/write on file descriptors, a file
// replaced by rename with signal handlers that remove its temporary file, opendir and
// stat for the directory search, /proc/self/exe for the executable's path.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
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

#include "platform/dos_timestamp.h"
#include "platform/platform.h"
#include "platform/posix_search.h"
#include "platform/system_path.h"
#include "platform/temporary_name.h"
#include "text/text_utils.h"

namespace vantrope::platform {
namespace {

// The most one call to read or write is asked to move, so that the count fits every
// system's size_t and ssize_t; callers take what they get and come back for the rest.
constexpr std::int64_t kMostPerCall = std::int64_t{1} << 30;

std::size_t Chunk(std::int64_t count) {
  return static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, kMostPerCall));
}

int Descriptor(FileHandle handle) {
  return static_cast<int>(handle.value);
}

class SystemFolders final : public FolderReader {
 public:
  bool ListNames(const std::string& folder, std::vector<std::string>* names) override {
    DIR* stream = ::opendir(folder.empty() ? "." : folder.c_str());
    if (stream == nullptr) return false;
    while (const struct dirent* entry = ::readdir(stream))
      names->emplace_back(entry->d_name);
    ::closedir(stream);
    return true;
  }

  bool RegularFileTime(const std::string& path, LocalTime* time) override {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    struct tm local;
    const time_t seconds = info.st_mtime;
    if (::localtime_r(&seconds, &local) == nullptr) return false;
    *time = LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                      local.tm_hour,        local.tm_min,     local.tm_sec};
    return true;
  }
};

// The replacement under way, in static storage: the signal handler reaches the temporary
// file's path without allocating, and unlinks it, which is all it does.
constexpr std::size_t kPathRoom = PATH_MAX + 32;
char replacement_target[kPathRoom];     // the file replaced: the node file or a link's end
char replacement_temporary[kPathRoom];  // the file written meanwhile
volatile std::sig_atomic_t replacement_pending = 0;
int replacement_descriptor = -1;
// How far the temporary file's bytes have been handed to the disk before its flush.
std::int64_t replacement_written = 0;
std::int64_t replacement_sent = 0;

// The flush after the last line would otherwise wait for the whole file at once (some
// 20 ms for a 40 MB node file); sending each few MiB to the disk as soon as it is written
// lets that happen while the lists are still being read. Only where the system has it.
constexpr std::int64_t kWriteBackStep = std::int64_t{8} << 20;

void SendWrittenBytesToDisk(int fd) {
#if defined(__linux__) && defined(SYNC_FILE_RANGE_WRITE)
  if (replacement_written - replacement_sent < kWriteBackStep) return;
  // Starts the writing and does not wait for it; a failure here is found again by fsync.
  ::sync_file_range(fd, replacement_sent, replacement_written - replacement_sent,
                    SYNC_FILE_RANGE_WRITE);
  replacement_sent = replacement_written;
#else
  (void)fd;
#endif
}

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous_actions[std::size(kEndingSignals)];

void RemoveTemporaryFileAndEnd(int signal_number) {
  if (replacement_pending) ::unlink(replacement_temporary);
  // The handler was reset on entry: raised again, the signal ends the process as it would
  // have without us, once this handler returns.
  ::raise(signal_number);
}

void CatchEndingSignals() {
  struct sigaction action = {};
  action.sa_handler = RemoveTemporaryFileAndEnd;
  action.sa_flags = SA_RESETHAND;
  sigfillset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    ::sigaction(kEndingSignals[i], nullptr, &previous_actions[i]);
    // A signal the program was started to ignore (nohup) stays ignored.
    if (previous_actions[i].sa_handler != SIG_IGN) {
      ::sigaction(kEndingSignals[i], &action, nullptr);
    }
  }
}

void ReleaseEndingSignals() {
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    ::sigaction(kEndingSignals[i], &previous_actions[i], nullptr);
  }
}

// Holds the ending signals back while the replacement's state changes, so that a handler
// never sees a temporary file half registered.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal_number : kEndingSignals)
      sigaddset(&held, signal_number);
    ::sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~EndingSignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// Follows symbolic links from replacement_target to the file they end at, which then
// stands in replacement_target. False when that is no regular file and no missing one (a
// device, a FIFO, a folder, a loop of links, an unreadable place): such a name is written
// in place. *exists tells a regular file from a missing one, *info describes the former.
bool FollowToRegularFile(bool* exists, struct stat* info) {
  for (int links = 0; links < 40; ++links) {
    if (::lstat(replacement_target, info) != 0) {
      *exists = false;
      return errno == ENOENT;
    }
    if (S_ISREG(info->st_mode)) {
      *exists = true;
      return true;
    }
    if (!S_ISLNK(info->st_mode)) return false;
    char link[kPathRoom];
    const ssize_t length = ::readlink(replacement_target, link, sizeof link - 1);
    if (length <= 0) return false;
    link[length] = 0;
    // A relative link is read from the folder that holds it.
    std::size_t folder_length = 0;
    if (link[0] != '/') {
      const char* const slash = std::strrchr(replacement_target, '/');
      folder_length =
          slash == nullptr ? 0 : static_cast<std::size_t>(slash - replacement_target) + 1;
    }
    if (folder_length + static_cast<std::size_t>(length) >= kPathRoom) return false;
    std::memcpy(replacement_target + folder_length, link, static_cast<std::size_t>(length) + 1);
  }
  return false;
}

class PosixPlatform final : public Platform {
 public:
  bool OpenForReading(const Str255& name, FileHandle* handle) override {
    if (name.Empty()) {
      *handle = FileHandle{STDIN_FILENO, true};
      return true;
    }
    std::string path;
    if (!ToSystemPath(name, &path)) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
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
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    *handle = FileHandle{fd, false};
    return true;
  }

  Replacement BeginReplacement(const Str255& name, FileHandle* handle) override {
    if (name.Empty() || FindByte(0, name) != 0) return Replacement::kInPlace;
    std::memcpy(replacement_target, name.Bytes(), static_cast<std::size_t>(name.Length()));
    replacement_target[name.Length()] = 0;
    bool exists = false;
    struct stat old_file;
    if (!FollowToRegularFile(&exists, &old_file)) return Replacement::kInPlace;
    if (exists && ::access(replacement_target, W_OK) != 0) return Replacement::kRefused;

    const EndingSignalsHeld held;
    // Named after the file it replaces, with the process number and, should a file of that
    // name be left from a run that was killed, a count (platform/temporary_name.h).
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
      if (!TemporaryName(replacement_target, "/", static_cast<unsigned long>(::getpid()), attempt,
                         replacement_temporary, sizeof replacement_temporary)) {
        break;
      }
      // Until it has the old file's bits, nobody else may open it.
      const int fd = ::open(replacement_temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                            exists ? 0600 : 0666);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        // A folder that takes no new file: the file itself is written, as it may be.
        if (errno == EACCES || errno == EPERM || errno == EROFS || errno == ENAMETOOLONG) {
          return Replacement::kInPlace;
        }
        return Replacement::kRefused;
      }
      if (exists) {
        // The owner is kept where the run may give it (as root, or a group of its own); the
        // permission bits always.
        if (::fchown(fd, old_file.st_uid, old_file.st_gid) != 0) {
          // Not the run's to give: the new file belongs to the run's user.
        }
        if (::fchmod(fd, old_file.st_mode & 07777) != 0) {
          ::close(fd);
          ::unlink(replacement_temporary);
          return Replacement::kRefused;
        }
      }
      replacement_descriptor = fd;
      replacement_written = 0;
      replacement_sent = 0;
      replacement_pending = 1;
      CatchEndingSignals();
      *handle = FileHandle{fd, false};
      return Replacement::kTemporaryFile;
    }
    return Replacement::kInPlace;
  }

  bool CommitReplacement(FileHandle handle) override {
    const int fd = Descriptor(handle);
    int synced;
    do {
      synced = ::fsync(fd);
    } while (synced != 0 && errno == EINTR);
    bool ok = synced == 0;
    if (::close(fd) != 0) ok = false;
    const EndingSignalsHeld held;
    if (ok) ok = ::rename(replacement_temporary, replacement_target) == 0;
    if (!ok) ::unlink(replacement_temporary);
    replacement_pending = 0;
    replacement_descriptor = -1;
    ReleaseEndingSignals();
    return ok;
  }

  void AbandonReplacement() override {
    if (!replacement_pending) return;
    const EndingSignalsHeld held;
    ::close(replacement_descriptor);
    ::unlink(replacement_temporary);
    replacement_pending = 0;
    replacement_descriptor = -1;
    ReleaseEndingSignals();
  }

  bool IsRegularFile(const Str255& name) override {
    std::string path;
    if (name.Empty() || !ToSystemPath(name, &path)) return false;
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  }

  PathKind ClassifyPath(const Str255& name) override {
    if (name.Empty()) return PathKind::kStandardOutput;
    std::string path;
    struct stat info;
    if (!ToSystemPath(name, &path) || ::stat(path.c_str(), &info) != 0) return PathKind::kNothing;
    if (!S_ISREG(info.st_mode)) return PathKind::kOther;
    struct stat output;
    const bool is_output = ::fstat(STDOUT_FILENO, &output) == 0 && output.st_dev == info.st_dev &&
                           output.st_ino == info.st_ino;
    return is_output ? PathKind::kStandardOutput : PathKind::kRegularFile;
  }

  std::int64_t ReadBytes(FileHandle handle, void* buffer, std::int64_t capacity) override {
    for (;;) {
      const ssize_t got = ::read(Descriptor(handle), buffer, Chunk(capacity));
      if (got >= 0) return got;
      if (errno != EINTR) return -1;
    }
  }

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
      if (Descriptor(handle) == replacement_descriptor) {
        replacement_written += put;
        SendWrittenBytesToDisk(replacement_descriptor);
      }
    }
    return true;
  }

  bool FileSize(FileHandle handle, std::uint64_t* size) override {
    struct stat info;
    if (::fstat(Descriptor(handle), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    *size = static_cast<std::uint64_t>(info.st_size);
    return true;
  }

  std::int64_t ReadBytesAt(FileHandle handle, std::uint64_t offset, void* buffer,
                           std::int64_t capacity) override {
    for (;;) {
      const ssize_t got =
          ::pread(Descriptor(handle), buffer, Chunk(capacity), static_cast<off_t>(offset));
      if (got >= 0) return got;
      if (errno != EINTR) return -1;
    }
  }

  bool CloseFile(FileHandle handle) override {
    if (!handle.IsOpen() || handle.is_standard) return true;
    return ::close(Descriptor(handle)) == 0;
  }

  void PrepareStandardOutput() override {
    // A reader of standard output that has gone away (a pipe closed early) must not end
    // the run: a write to it then fails and loses its bytes like any other failed write.
    ::signal(SIGPIPE, SIG_IGN);
  }

  unsigned char DirectorySeparator() const override { return '/'; }

  Str255 DirectoryPart(const Str255& pattern) const override { return SlashDirectoryPart(pattern); }

  int SearchDirectory(const Str255& pattern, const DirectoryVisitor& visit) override {
    SystemFolders folders;
    return SearchFolder(pattern, folders, visit);
  }

  Str255 ExecutablePath(const char* argv0) override {
    char buffer[4096];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length > 0) return Str255::FromBytes(buffer, static_cast<std::size_t>(length));
    return argv0 == nullptr ? Str255() : Str255(argv0);
  }
};

}  // namespace

Platform& SystemPlatform() {
  static PosixPlatform platform;
  return platform;
}

}  // namespace vantrope::platform
