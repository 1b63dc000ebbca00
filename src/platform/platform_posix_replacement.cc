// POSIX: a file replaced whole through a temporary file beside it, or written in place
// where a rename would change what its readers see.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>

#if defined(__linux__)
#include <sys/xattr.h>
#endif

#include "platform/platform.h"
#include "platform/posix_replacement.h"
#include "platform/posix_write_back.h"
#include "platform/replacement_choice.h"
#include "platform/temporary_name.h"
#include "text/text_utils.h"

namespace vantrope::platform::posix {
namespace {

// The replacement under way, in static storage: the signal handler reaches the temporary
// file's path without allocating, and unlinks it, which is all it does.
constexpr std::size_t kPathRoom = PATH_MAX + 32;
char replacement_target[kPathRoom];     // the file replaced: the node file or a link's end
char replacement_temporary[kPathRoom];  // the temporary file's name, once it has one
// Set while replacement_temporary names a file of this run. A temporary file made
// without a name (O_TMPFILE) gets one only when it is complete, so that a run killed
// before then leaves nothing behind.
volatile std::sig_atomic_t replacement_named = 0;
bool replacement_pending = false;
int replacement_descriptor = -1;

// The old file's POSIX ACL, which the new one must carry too; a negative length: none.
#if defined(__linux__)
constexpr char kAccessAcl[] = "system.posix_acl_access";
unsigned char old_access_acl[XATTR_SIZE_MAX];
#endif
ssize_t old_access_acl_length = -1;

// Bytes copied into a file written in place from a complete temporary file.
unsigned char copy_buffer[64 * 1024];

// The temporary file's bytes on their way to the disk before its flush.
WriteBack write_back;

// Every signal whose default action ends the run and that a sysop's system sends: the
// keyboard, a service manager's stop (SIGTERM, then after a while SIGKILL, which nothing
// can catch), a closed terminal, a stray kill -USR1 or an alarm.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};
struct sigaction previous_actions[std::size(kEndingSignals)];

void RemoveTemporaryFileAndEnd(int signal_number) {
  if (replacement_named) ::unlink(replacement_temporary);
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
    // Only a signal that would end the process is caught: one the program was started to
    // ignore (nohup) stays ignored, and one that something else in the process handles
    // (a test harness's alarm clock) stays its.
    const bool ends_the_process = (previous_actions[i].sa_flags & SA_SIGINFO) == 0 &&
                                  previous_actions[i].sa_handler == SIG_DFL;
    if (ends_the_process) ::sigaction(kEndingSignals[i], &action, nullptr);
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

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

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

// Opens the old file, the very one that was examined, to read its ACL and its other
// extended attributes from; -1 when it cannot be opened.
int OpenExaminedFile(const struct stat& examined) {
  int fd = ::open(replacement_target, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) fd = ::open(replacement_target, O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat opened;
  if (::fstat(fd, &opened) != 0 || !SameFile(opened, examined)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The old file's ACL into old_access_acl; false when it cannot be known.
bool ReadAccessList(int old_fd) {
  old_access_acl_length = -1;
#if defined(__linux__)
  old_access_acl_length = ::fgetxattr(old_fd, kAccessAcl, old_access_acl, sizeof old_access_acl);
  if (old_access_acl_length < 0) return errno == ENODATA || errno == ENOTSUP;
#else
  (void)old_fd;
#endif
  return true;
}

// The names of the old file's further extended attributes (user.*, security.selinux,
// trusted.* as root), each ended by a zero byte, which the new file must carry too.
#if defined(__linux__)
char old_attribute_names[XATTR_LIST_MAX];
unsigned char attribute_value[XATTR_SIZE_MAX];
unsigned char attribute_value_now[XATTR_SIZE_MAX];
#endif
ssize_t old_attribute_names_length = 0;

// False when the names cannot be known (a list too long to read whole).
bool ReadAttributeNames(int old_fd) {
  old_attribute_names_length = 0;
#if defined(__linux__)
  old_attribute_names_length =
      ::flistxattr(old_fd, old_attribute_names, sizeof old_attribute_names);
  if (old_attribute_names_length < 0) {
    old_attribute_names_length = 0;
    return errno == ENOTSUP;
  }
#else
  (void)old_fd;
#endif
  return true;
}

// Gives the temporary file every extended attribute of the old file but its ACL (which
// WriteAccessList gives) and those the system computes from the contents for the new file
// itself (security.ima, security.evm); an attribute it already has with the same value
// (a folder's SELinux label) is left alone. False when one cannot be given.
bool WriteAttributes(int old_fd, int fd) {
#if defined(__linux__)
  for (ssize_t at = 0; at < old_attribute_names_length;) {
    const char* const name = old_attribute_names + at;
    at += static_cast<ssize_t>(std::strlen(name)) + 1;
    if (std::strcmp(name, kAccessAcl) == 0 || std::strcmp(name, "security.ima") == 0 ||
        std::strcmp(name, "security.evm") == 0) {
      continue;
    }
    const ssize_t length = ::fgetxattr(old_fd, name, attribute_value, sizeof attribute_value);
    if (length < 0) {
      if (errno == ENODATA) continue;  // removed meanwhile
      return false;
    }
    const ssize_t length_now =
        ::fgetxattr(fd, name, attribute_value_now, sizeof attribute_value_now);
    if (length_now == length &&
        std::memcmp(attribute_value, attribute_value_now, static_cast<std::size_t>(length)) == 0) {
      continue;
    }
    if (::fsetxattr(fd, name, attribute_value, static_cast<std::size_t>(length), 0) != 0) {
      return false;
    }
  }
#else
  (void)old_fd;
  (void)fd;
#endif
  return true;
}

// Gives the temporary file the old file's ACL, or removes the one a folder's default ACL
// gave it where the old file has none.
bool WriteAccessList(int fd) {
#if defined(__linux__)
  if (old_access_acl_length >= 0) {
    return ::fsetxattr(fd, kAccessAcl, old_access_acl,
                       static_cast<std::size_t>(old_access_acl_length), 0) == 0;
  }
  return ::fremovexattr(fd, kAccessAcl) == 0 || errno == ENODATA || errno == ENOTSUP;
#else
  (void)fd;
  return true;
#endif
}

// The folder part of replacement_target into folder ("." when it has none).
void FolderOfTarget(char* folder) {
  const char* const slash = std::strrchr(replacement_target, '/');
  if (slash == nullptr) {
    folder[0] = '.';
    folder[1] = 0;
    return;
  }
  const std::size_t length = static_cast<std::size_t>(slash - replacement_target);
  std::memcpy(folder, replacement_target, length == 0 ? 1 : length);
  folder[length == 0 ? 1 : length] = 0;
}

// True when the temporary file entry in the folder is held by no run: a run holds a lock
// on its temporary file from its creation on, and the system lets go of it when the run
// ends, however it ends. So a file of a run on another machine that shares the folder,
// whose process number means nothing here, is left alone while that run lives.
bool HeldByNoRun(int folder, const char* entry) {
  const int fd = ::openat(folder, entry, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

// Removes the temporary files of this target that runs which were killed (SIGKILL, a
// power cut) left behind: those whose process no longer exists on this machine and that
// no run holds.
void RemoveLeftTemporaryFiles() {
  char folder[kPathRoom];
  FolderOfTarget(folder);
  const char* const slash = std::strrchr(replacement_target, '/');
  const char* const target_name = slash == nullptr ? replacement_target : slash + 1;
  DIR* const stream = ::opendir(folder);
  if (stream == nullptr) return;
  const unsigned long own = static_cast<unsigned long>(::getpid());
  while (const struct dirent* entry = ::readdir(stream)) {
    unsigned long process = 0;
    if (!IsTemporaryNameOf(target_name, entry->d_name, &process) || process == own) continue;
    const auto pid = static_cast<pid_t>(process);
    if (static_cast<unsigned long>(pid) != process || pid <= 0) continue;
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    if (HeldByNoRun(::dirfd(stream), entry->d_name)) {
      ::unlinkat(::dirfd(stream), entry->d_name, 0);
    }
  }
  ::closedir(stream);
}

// Marks the temporary file as this run's for as long as the run lives (HeldByNoRun). A
// file system without locks leaves it unmarked; the process number still protects it on
// this machine.
void HoldTemporaryFile(int fd) {
  static_cast<void>(::flock(fd, LOCK_EX | LOCK_NB));
}

// Creates the temporary file in the target's folder: without a name where the system
// allows, else under a name of its own that replaces nothing. Until it has the old file's
// bits, nobody else may open it. -1 with *in_place set when the folder takes no new file.
int CreateTemporaryFile(bool old_exists, bool* in_place) {
  *in_place = false;
  const mode_t mode = old_exists ? 0600 : 0666;
  RemoveLeftTemporaryFiles();
#if defined(O_TMPFILE)
  {
    char folder[kPathRoom];
    FolderOfTarget(folder);
    const int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd >= 0) {
      HoldTemporaryFile(fd);
      return fd;
    }
    if (errno == EACCES || errno == EPERM || errno == EROFS) {
      *in_place = true;
      return -1;
    }
    // Otherwise the file system makes no file without a name: one with a name follows.
  }
#endif
  // Named after the file it replaces, with the process number and, should a file of that
  // name be left from a run that was killed, a count (platform/temporary_name.h).
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    if (!TemporaryName(replacement_target, "/", static_cast<unsigned long>(::getpid()), attempt,
                       replacement_temporary, sizeof replacement_temporary)) {
      break;
    }
    const int fd = ::open(replacement_temporary, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      replacement_named = 1;
      HoldTemporaryFile(fd);
      return fd;
    }
    if (errno == EEXIST) continue;
    // A folder that takes no new file: the file itself is written, as it may be.
    *in_place = errno == EACCES || errno == EPERM || errno == EROFS || errno == ENAMETOOLONG;
    return -1;
  }
  *in_place = true;
  return -1;
}

// Gives a temporary file made without a name its name, now that it is complete.
bool NameTemporaryFile(int fd) {
  if (replacement_named) return true;
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    if (!TemporaryName(replacement_target, "/", static_cast<unsigned long>(::getpid()), attempt,
                       replacement_temporary, sizeof replacement_temporary)) {
      return false;
    }
    int linked = ::linkat(AT_FDCWD, self, AT_FDCWD, replacement_temporary, AT_SYMLINK_FOLLOW);
#if defined(AT_EMPTY_PATH)
    if (linked != 0 && errno != EEXIST) {
      linked = ::linkat(fd, "", AT_FDCWD, replacement_temporary, AT_EMPTY_PATH);
    }
#endif
    if (linked == 0) {
      replacement_named = 1;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// Waits for the exclusive lock on fd, a descriptor of the file path names, which every
// run takes before it writes that file in place or renames another over it, so that two
// runs never mix their lines in one file. False when, once the lock is held, path no
// longer names that file (another run renamed its file over it meanwhile): the caller
// opens path again. A file system without locks leaves the file unlocked, as before;
// *held (where given) tells whether the lock is held.
bool LockAsNamed(int fd, const char* path, bool* held = nullptr) {
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  const int lock_error = errno;
  if (held != nullptr) *held = locked == 0;
  struct stat opened;
  struct stat named;
  const bool same =
      ::fstat(fd, &opened) == 0 && ::stat(path, &named) == 0 && SameFile(opened, named);
  if (locked != 0) errno = lock_error;  // why there is no lock, for the caller
  return same;
}

// However many runs rename over the file meanwhile, the lock is taken on the file the name
// then names; past this many the file last opened is written.
constexpr int kLockAttempts = 100;

// Opens the file named path for writing in place, emptied: a regular file under the lock
// of LockAsNamed unless the caller holds it already (lock false), a device or FIFO as it
// is. Without O_CREAT where the file exists: a sticky folder may refuse O_CREAT on
// another user's file. -1 with errno set on failure.
int OpenForWritingInPlace(const char* path, bool lock) {
  for (int attempt = 1;; ++attempt) {
    int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat info;
    if (::fstat(fd, &info) != 0) {
      ::close(fd);
      return -1;
    }
    if (!S_ISREG(info.st_mode)) return fd;
    if (lock && !LockAsNamed(fd, path) && attempt < kLockAttempts) {
      ::close(fd);
      continue;
    }
    // Emptied only now: another run may have been writing it until the lock came.
    if (::ftruncate(fd, 0) != 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return -1;
    }
    return fd;
  }
}

// The lock on the file a complete temporary file is renamed over, so that the rename
// waits for a run writing that file in place: its descriptor, or -1 where there is no
// such file (a new one, or one that cannot be opened), and the rename then mixes nothing
// either. Opened for reading where it may be, so that a program watching the file sees no
// write; for writing where the lock needs it (NFS, whose locks stand in for flock's).
int LockTarget(bool* held) {
  *held = false;
  bool for_writing = false;
  for (int attempt = 1; attempt <= kLockAttempts; ++attempt) {
    const int flags = (for_writing ? O_WRONLY : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    const int fd = ::open(replacement_target, flags);
    if (fd < 0 && errno == EACCES && !for_writing) {
      for_writing = true;
      continue;
    }
    if (fd < 0) return -1;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      return -1;
    }
    const bool same = LockAsNamed(fd, replacement_target, held);
    if (!*held && errno == EBADF && !for_writing) {
      ::close(fd);
      for_writing = true;
      continue;
    }
    if (same) return fd;
    ::close(fd);
  }
  return -1;
}

bool WriteAll(int fd, const unsigned char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t put = ::write(fd, bytes, count);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += put;
    count -= static_cast<std::size_t>(put);
  }
  return true;
}

// Writes the complete temporary file (open as source) into the target in place: for a
// target that may be written but not replaced. locked: the caller holds the target's lock.
bool CopyIntoTarget(int source, bool locked) {
  const int out = OpenForWritingInPlace(replacement_target, !locked);
  if (out < 0) return false;
  bool ok = true;
  off_t offset = 0;
  for (;;) {
    const ssize_t got = ::pread(source, copy_buffer, sizeof copy_buffer, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    if (!WriteAll(out, copy_buffer, static_cast<std::size_t>(got))) {
      ok = false;
      break;
    }
    offset += got;
  }
  if (ok && ::fsync(out) != 0 && errno != EINVAL) ok = false;
  if (::close(out) != 0) ok = false;
  return ok;
}

RenameFailure RenameFailureOf(int error) {
  switch (error) {
    case EPERM:
      return RenameFailure::kNotPermitted;
    case EBUSY:
      return RenameFailure::kBusy;
    case EXDEV:
      return RenameFailure::kCrossDevice;
    default:
      return RenameFailure::kOther;
  }
}

void EndReplacement() {
  if (replacement_named) ::unlink(replacement_temporary);
  replacement_named = 0;
  replacement_pending = false;
  replacement_descriptor = -1;
  ReleaseEndingSignals();
}

}  // namespace

Replacement BeginReplacement(const Str255& name, FileHandle* handle) {
  if (name.Empty() || FindByte(0, name) != 0) return Replacement::kInPlace;
  std::memcpy(replacement_target, name.Bytes(), static_cast<std::size_t>(name.Length()));
  replacement_target[name.Length()] = 0;

  // What the name leads to, followed by stat as any reader opens it: /dev/stdout and
  // /proc/self/fd/1 lead to a pipe, a terminal or the file standard output was sent to.
  ExistingFile file;
  struct stat named;
  if (::stat(replacement_target, &named) == 0) {
    struct stat output;
    file.exists = true;
    file.regular = S_ISREG(named.st_mode);
    file.links = static_cast<std::uint64_t>(named.st_nlink);
    file.standard_output = ::fstat(STDOUT_FILENO, &output) == 0 && SameFile(output, named);
    file.writable = ::access(replacement_target, W_OK) == 0;
  } else if (errno != ENOENT) {
    return Replacement::kInPlace;  // the create in place tells what stops it
  }
  switch (ChooseReplacementWay(file)) {
    case ReplacementWay::kRename:
      break;
    case ReplacementWay::kStandardOutput:
      *handle = FileHandle{STDOUT_FILENO, true};
      return Replacement::kStandardOutput;
    case ReplacementWay::kInPlace:
      return Replacement::kInPlace;
    case ReplacementWay::kRefused:
      return Replacement::kRefused;
  }

  // The path to rename over: where the symbolic links end. It must be the file stat found
  // (a link such as /proc/self/fd/N reads as a text that names no such file).
  bool exists = false;
  struct stat found;
  if (!FollowToRegularFile(&exists, &found) || exists != file.exists ||
      (exists && !SameFile(found, named))) {
    return Replacement::kInPlace;
  }
  // Open until the temporary file has the old file's attributes.
  int old_fd = -1;
  if (exists) {
    old_fd = OpenExaminedFile(named);
    if (old_fd < 0 || !ReadAccessList(old_fd) || !ReadAttributeNames(old_fd)) {
      if (old_fd >= 0) ::close(old_fd);
      return Replacement::kInPlace;
    }
  }

  const EndingSignalsHeld held;
  bool in_place = false;
  const int fd = CreateTemporaryFile(exists, &in_place);
  if (fd < 0) {
    if (old_fd >= 0) ::close(old_fd);
    return in_place ? Replacement::kInPlace : Replacement::kRefused;
  }
  if (exists) {
    // The new file must be for every reader what the old one was; where the run may not
    // give it the old owner, group, ACL or another attribute (a user outside the file's
    // group, say), the old file is written in place instead. The attributes come after
    // the owner, which may set them, and before the bits, which may take the right to
    // write them away; the bits come last too because fchown clears set-id bits.
    TakenOver taken;
    taken.owner_and_group = ::fchown(fd, named.st_uid, named.st_gid) == 0;
    taken.access_list = taken.owner_and_group && WriteAccessList(fd);
    taken.extended_attributes = taken.owner_and_group && WriteAttributes(old_fd, fd);
    taken.permission_bits = ::fchmod(fd, named.st_mode & 07777) == 0;
    ::close(old_fd);
    if (!CanStandIn(taken)) {
      ::close(fd);
      if (replacement_named) ::unlink(replacement_temporary);
      replacement_named = 0;
      return Replacement::kInPlace;
    }
  }
  replacement_descriptor = fd;
  write_back.Stop();  // counts from this file's first byte
  replacement_pending = true;
  CatchEndingSignals();
  *handle = FileHandle{fd, false};
  return Replacement::kTemporaryFile;
}

bool CommitReplacement(FileHandle handle) {
  const int fd = static_cast<int>(handle.value);
  write_back.Stop();
  int synced;
  do {
    synced = ::fsync(fd);
  } while (synced != 0 && errno == EINTR);
  bool ok = synced == 0;
  // Waited for before the signals are held: a run writing the file in place may take a
  // while, and a signal meanwhile still removes the temporary file.
  bool target_locked = false;
  const int target_lock = ok ? LockTarget(&target_locked) : -1;
  const EndingSignalsHeld held;
  if (ok && !NameTemporaryFile(fd)) {
    // Complete but nameless, where nothing may link it (no /proc, no capability): its
    // bytes go into the file in place.
    ok = CopyIntoTarget(fd, target_locked);
    if (::close(fd) != 0) ok = false;
    if (target_lock >= 0) ::close(target_lock);
    EndReplacement();
    return ok;
  }
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(replacement_temporary, replacement_target) != 0) {
    ok = false;
    if (ChooseAfterRenameFailure(RenameFailureOf(errno)) == AfterRenameFailure::kCopyInPlace) {
      const int source = ::open(replacement_temporary, O_RDONLY | O_CLOEXEC);
      if (source >= 0) {
        ok = CopyIntoTarget(source, target_locked);
        ::close(source);
      }
    }
  } else if (ok) {
    replacement_named = 0;  // the name is the target's now
  }
  // Released only now: a run waiting for it finds the new file under the name.
  if (target_lock >= 0) ::close(target_lock);
  EndReplacement();
  return ok;
}

void AbandonReplacement() {
  if (!replacement_pending) return;
  write_back.Stop();
  const EndingSignalsHeld held;
  ::close(replacement_descriptor);
  EndReplacement();
}

int CreateInPlace(const char* path) {
  return OpenForWritingInPlace(path, true);
}

void NoteWritten(int descriptor, std::int64_t count) {
  if (descriptor != replacement_descriptor || descriptor < 0) return;
  write_back.Written(descriptor, count);
}

}  // namespace vantrope::platform::posix
