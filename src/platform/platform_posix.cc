// POSIX side of the platform interface: open/read/write on file descriptors, opendir and
// stat for the directory search, /proc/self/exe for the executable's path.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/dos_timestamp.h"
#include "platform/platform.h"
#include "text/text_utils.h"
#include "text/wildcard_match.h"

namespace vantrope::platform {
namespace {

// A file name as the system wants it; false when the name holds a zero byte, which no
// file name can.
bool ToPath(const Str255& name, std::string* path) {
  if (FindByte(0, name) != 0) return false;
  *path = name.ToString();
  return true;
}

}  // namespace

bool OpenForReading(const Str255& name, FileHandle* handle) {
  if (name.Empty()) {
    *handle = FileHandle{STDIN_FILENO, true};
    return true;
  }
  std::string path;
  if (!ToPath(name, &path)) return false;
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

bool CreateForWriting(const Str255& name, FileHandle* handle) {
  if (name.Empty()) {
    *handle = FileHandle{STDOUT_FILENO, true};
    return true;
  }
  std::string path;
  if (!ToPath(name, &path)) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  *handle = FileHandle{fd, false};
  return true;
}

long ReadBytes(FileHandle handle, void* buffer, long capacity) {
  for (;;) {
    const ssize_t got =
        ::read(static_cast<int>(handle.value), buffer, static_cast<size_t>(capacity));
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) return -1;
  }
}

bool WriteBytes(FileHandle handle, const void* bytes, long count) {
  const char* next = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t put = ::write(static_cast<int>(handle.value), next, static_cast<size_t>(count));
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    next += put;
    count -= static_cast<long>(put);
  }
  return true;
}

bool FileSize(FileHandle handle, std::uint64_t* size) {
  struct stat info;
  if (::fstat(static_cast<int>(handle.value), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  *size = static_cast<std::uint64_t>(info.st_size);
  return true;
}

long ReadBytesAt(FileHandle handle, std::uint64_t offset, void* buffer, long capacity) {
  for (;;) {
    const ssize_t got = ::pread(static_cast<int>(handle.value), buffer,
                                static_cast<size_t>(capacity), static_cast<off_t>(offset));
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) return -1;
  }
}

bool CloseFile(FileHandle handle) {
  if (!handle.IsOpen() || handle.is_standard) return true;
  return ::close(static_cast<int>(handle.value)) == 0;
}

void PrepareStandardOutput() {
  // A reader of standard output that has gone away (a pipe closed early) must not end the
  // run: a write to it then fails and loses its bytes like any other failed write.
  ::signal(SIGPIPE, SIG_IGN);
}

unsigned char DirectorySeparator() {
  return '/';
}

Str255 DirectoryPart(const Str255& pattern) {
  for (int position = pattern.Length(); position >= 1; --position) {
    if (pattern.At(position) == '/') return SubText(pattern, 1, position);
  }
  return Str255();
}

int SearchDirectory(const Str255& pattern,
                    const std::function<void(const DirectoryEntry&)>& visit) {
  const Str255 directory = DirectoryPart(pattern);
  if (HasWildcards(directory)) return 0;
  std::string directory_path;
  if (!ToPath(directory, &directory_path)) return 0;
  const Str255 name_pattern =
      UpcaseText(SubText(pattern, directory.Length() + 1, Str255::kCapacity));

  DIR* stream = ::opendir(directory_path.empty() ? "." : directory_path.c_str());
  if (stream == nullptr) return 0;
  std::vector<std::string> names;
  while (const struct dirent* entry = ::readdir(stream)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (WildcardMatch(UpcaseText(Str255::FromView(name)), name_pattern)) names.push_back(name);
  }
  ::closedir(stream);
  std::sort(names.begin(), names.end());

  int visited = 0;
  for (const std::string& name : names) {
    struct stat info;
    if (::stat((directory_path + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    struct tm local;
    const time_t seconds = info.st_mtime;
    if (::localtime_r(&seconds, &local) == nullptr) continue;
    visit(DirectoryEntry{Str255::FromView(name),
                         PackDosTimestamp(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                          local.tm_hour, local.tm_min, local.tm_sec)});
    ++visited;
  }
  return visited;
}

Str255 ExecutablePath(const char* argv0) {
  char buffer[4096];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (length > 0) return Str255::FromBytes(buffer, static_cast<std::size_t>(length));
  return argv0 == nullptr ? Str255() : Str255(argv0);
}

}  // namespace vantrope::platform
