// Windows side of the platform interface: CreateFileA handles that let others read but
// not write, a file replaced by MoveFileExW on wide paths with a console control handler
// that removes its temporary file, FindFirstFileA for the directory search,
// GetModuleFileNameA for the executable's path. Names are handed to the ANSI calls as the
// bytes they are.
#include "platform/windows_api.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/dos_timestamp.h"
#include "platform/platform.h"
#include "platform/replacement_choice.h"
#include "platform/system_path.h"
#include "platform/win32_code_page.h"
#include "text/text_utils.h"

namespace vantrope::platform {
namespace {

// The most one call to ReadFile or WriteFile is asked to move, so that the count fits a
// DWORD; callers take what they get and come back for the rest.
constexpr std::int64_t kMostPerCall = std::int64_t{1} << 30;

DWORD Chunk(std::int64_t count) {
  return static_cast<DWORD>(std::clamp<std::int64_t>(count, 0, kMostPerCall));
}

HANDLE ToHandle(FileHandle handle) {
  return reinterpret_cast<HANDLE>(handle.value);
}

FileHandle FromHandle(HANDLE handle, bool is_standard) {
  return FileHandle{reinterpret_cast<std::intptr_t>(handle), is_standard};
}

bool IsDirectory(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information;
  return GetFileInformationByHandle(handle, &information) &&
         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opens a file for its attributes only, with every sharing mode, so that whoever holds the
// file is not disturbed; a symbolic link is followed to its target, and a folder opens too.
HANDLE OpenForAttributes(const std::string& path) {
  return CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// True when both handles are open on one file of a disk.
bool IsSameFile(HANDLE file, HANDLE other) {
  if (other == nullptr || other == INVALID_HANDLE_VALUE || GetFileType(other) != FILE_TYPE_DISK) {
    return false;
  }
  BY_HANDLE_FILE_INFORMATION mine;
  BY_HANDLE_FILE_INFORMATION theirs;
  return GetFileInformationByHandle(file, &mine) && GetFileInformationByHandle(other, &theirs) &&
         mine.dwVolumeSerialNumber == theirs.dwVolumeSerialNumber &&
         mine.nFileIndexHigh == theirs.nFileIndexHigh && mine.nFileIndexLow == theirs.nFileIndexLow;
}

// Opens with read sharing only: others may read the file while it is open here, nobody
// may write it, and a file that someone holds open for writing cannot be opened.
bool Open(const Str255& name, DWORD access, DWORD disposition, FileHandle* handle) {
  std::string path;
  if (!ToSystemPath(name, &path)) return false;
  const HANDLE file = CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Without backup semantics a directory does not open; checked anyway, so that no
  // file-system driver can hand one out as a file.
  if (IsDirectory(file)) {
    CloseHandle(file);
    return false;
  }
  *handle = FromHandle(file, false);
  return true;
}

// File times count 100-nanosecond ticks since 1601-01-01 00:00 UTC.
constexpr ULONGLONG kTicksPerSecond = 10'000'000;
constexpr ULONGLONG kTicksPerDay = 86'400 * kTicksPerSecond;
constexpr ULONGLONG kTicksAt1970 = 116'444'736'000'000'000;
constexpr ULONGLONG kTicksAt1980 = kTicksAt1970 + 315'532'800 * kTicksPerSecond;
constexpr ULONGLONG kTicksAt2108 = kTicksAt1970 + 4'354'819'200 * kTicksPerSecond;

ULONGLONG Ticks(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// A last-write time (UTC) in local time, packed as DOS date and time. Times far outside
// what a DOS date holds are clamped before the local conversion, which could otherwise
// wrap around; FileTimeToDosDateTime does not reliably refuse years after 2107, so the
// year is checked first.
std::uint32_t DosTimestamp(const FILETIME& last_write) {
  const ULONGLONG ticks = Ticks(last_write);
  if (ticks < kTicksAt1980 - 2 * kTicksPerDay) return PackDosTimestamp(1979, 1, 1, 0, 0, 0);
  if (ticks > kTicksAt2108 + 2 * kTicksPerDay) return PackDosTimestamp(2108, 1, 1, 0, 0, 0);
  FILETIME local;
  SYSTEMTIME fields;
  if (!FileTimeToLocalFileTime(&last_write, &local) || !FileTimeToSystemTime(&local, &fields)) {
    return PackDosTimestamp(1979, 1, 1, 0, 0, 0);
  }
  WORD date = 0;
  WORD time = 0;
  if (fields.wYear < 1980 || fields.wYear > 2107 || !FileTimeToDosDateTime(&local, &date, &time)) {
    return PackDosTimestamp(fields.wYear, fields.wMonth, fields.wDay, fields.wHour, fields.wMinute,
                            fields.wSecond);
  }
  return (static_cast<std::uint32_t>(date) << 16) | time;
}

// The search reports a symbolic link itself; what counts is the file it points to.
// False when the target is missing or is a directory.
bool FollowLink(const std::string& path, FILETIME* last_write) {
  const HANDLE file = OpenForAttributes(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information;
  const bool ok = GetFileInformationByHandle(file, &information) &&
                  (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  CloseHandle(file);
  if (ok) *last_write = information.ftLastWriteTime;
  return ok;
}

// The replacement under way, in static storage. A console control handler runs on a
// thread of its own: the lock keeps it from removing the temporary file while it is
// being committed, and the commit from using a handle the handler has closed. Paths are
// wide: NODEFILE is converted from the ANSI code page once, and everything after works on
// the names the file system holds, so that a folder named outside the code page is never
// read back as "?" or as a look-alike of another folder.
constexpr DWORD kPathRoom = 1024;
wchar_t replacement_target[kPathRoom];     // the file replaced: the node file or a link's end
wchar_t replacement_temporary[kPathRoom];  // the file written meanwhile
HANDLE replacement_file = INVALID_HANDLE_VALUE;
bool replacement_pending = false;
SRWLOCK replacement_lock = SRWLOCK_INIT;

// Another program holding the node file open (a concurrent run, binkd reading it) makes
// an open or a rename fail for a moment; such a failure is tried again for this long.
constexpr ULONGLONG kRetryMilliseconds = 2000;
constexpr DWORD kRetryPause = 20;

bool IsPassing(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION;
}

// Calls attempt until it succeeds, fails for a lasting reason, or the time is up; the last
// error stays for the caller.
template <typename Attempt>
bool Retrying(Attempt attempt) {
  const ULONGLONG started = GetTickCount64();
  for (;;) {
    if (attempt()) return true;
    const DWORD error = GetLastError();
    if (!IsPassing(error) || GetTickCount64() - started >= kRetryMilliseconds) {
      SetLastError(error);
      return false;
    }
    Sleep(kRetryPause);
  }
}

// The target's path with ".<process>-<attempt>.tmp" after it, its own name cut so that
// the whole name keeps to 255 characters. False when it does not fit.
bool WideTemporaryName(unsigned attempt, wchar_t* out) {
  wchar_t suffix[48];
  const int suffix_length = swprintf(suffix, 48, L".%lu-%u.tmp",
                                     static_cast<unsigned long>(GetCurrentProcessId()), attempt);
  if (suffix_length <= 0) return false;
  const std::size_t target_length = wcslen(replacement_target);
  std::size_t name_start = target_length;
  while (name_start > 0 && wcschr(L"\\/:", replacement_target[name_start - 1]) == nullptr)
    --name_start;
  std::size_t name_length = target_length - name_start;
  const std::size_t longest = 255 - static_cast<std::size_t>(suffix_length);
  if (name_length > longest) name_length = longest;
  if (name_start + name_length + static_cast<std::size_t>(suffix_length) + 1 > kPathRoom) {
    return false;
  }
  wmemcpy(out, replacement_target, name_start + name_length);
  wcscpy(out + name_start + name_length, suffix);
  return true;
}

// Whether two open handles are the same file. The 128-bit file id first (a redirected
// standard output under Wine answers only that); where the system lacks it, the volume
// serial number and the 64-bit file index.
bool SameFile(HANDLE a, HANDLE b) {
  FILE_ID_INFO id_a;
  FILE_ID_INFO id_b;
  if (GetFileInformationByHandleEx(a, FileIdInfo, &id_a, sizeof id_a) &&
      GetFileInformationByHandleEx(b, FileIdInfo, &id_b, sizeof id_b)) {
    return id_a.VolumeSerialNumber == id_b.VolumeSerialNumber &&
           std::memcmp(&id_a.FileId, &id_b.FileId, sizeof id_a.FileId) == 0;
  }
  BY_HANDLE_FILE_INFORMATION info_a;
  BY_HANDLE_FILE_INFORMATION info_b;
  return GetFileInformationByHandle(a, &info_a) && GetFileInformationByHandle(b, &info_b) &&
         info_a.dwVolumeSerialNumber == info_b.dwVolumeSerialNumber &&
         info_a.nFileIndexHigh == info_b.nFileIndexHigh &&
         info_a.nFileIndexLow == info_b.nFileIndexLow;
}

// What replacement_target is, opened for its attributes only with every sharing mode;
// false when it cannot be opened so (a missing file among others). Whether it may be
// written is found out later.
bool LookAtExistingFile(ExistingFile* file) {
  const HANDLE found = CreateFileW(replacement_target, FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (found == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information;
  const bool on_disk = GetFileType(found) == FILE_TYPE_DISK;
  if (!GetFileInformationByHandle(found, &information)) {
    CloseHandle(found);
    return false;
  }
  file->exists = true;
  file->regular = on_disk && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  file->links = information.nNumberOfLinks;
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  file->standard_output = output != nullptr && output != INVALID_HANDLE_VALUE &&
                          GetFileType(output) == FILE_TYPE_DISK && SameFile(found, output);
  CloseHandle(found);
  return true;
}

// Closes and removes the temporary file of the replacement under way, if any.
void RemoveTemporaryFile() {
  AcquireSRWLockExclusive(&replacement_lock);
  if (replacement_pending) {
    CloseHandle(replacement_file);
    DeleteFileW(replacement_temporary);
    replacement_file = INVALID_HANDLE_VALUE;
    replacement_pending = false;
  }
  ReleaseSRWLockExclusive(&replacement_lock);
}

// Ctrl+C, Ctrl+Break and closing the console remove the temporary file; the next handler,
// in the end the system's own, then ends the process as it would have anyway.
BOOL WINAPI RemoveTemporaryFileOnControl(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    RemoveTemporaryFile();
  }
  return FALSE;
}

class Win32Platform final : public Platform {
 public:
  bool OpenForReading(const Str255& name, FileHandle* handle) override {
    if (name.Empty()) {
      *handle = FromHandle(GetStdHandle(STD_INPUT_HANDLE), true);
      return true;
    }
    return Open(name, GENERIC_READ, OPEN_EXISTING, handle);
  }

  bool CreateForWriting(const Str255& name, FileHandle* handle) override {
    if (name.Empty()) {
      *handle = FromHandle(GetStdHandle(STD_OUTPUT_HANDLE), true);
      return true;
    }
    // Read sharing only: while one run writes the file in place, another cannot open it
    // (nor empty it), so their bytes never mix; it waits a while, as for a replacement.
    return Retrying([&] { return Open(name, GENERIC_WRITE, CREATE_ALWAYS, handle); });
  }

  Replacement BeginReplacement(const Str255& name, FileHandle* handle) override {
    if (name.Empty() || FindByte(0, name) != 0) return Replacement::kInPlace;
    const int wide_length =
        MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(name.Bytes()), name.Length(),
                            replacement_target, static_cast<int>(kPathRoom) - 32);
    if (wide_length <= 0) return Replacement::kInPlace;
    replacement_target[wide_length] = 0;
    // Looked at first without disturbing anyone: the file standard output was sent to is
    // held open for writing by the run itself, and a hard-linked file keeps its other
    // names current only when written in place.
    ExistingFile existing;
    if (LookAtExistingFile(&existing)) {
      const ReplacementWay way = ChooseReplacementWay(existing);
      if (way == ReplacementWay::kStandardOutput) {
        *handle = FromHandle(GetStdHandle(STD_OUTPUT_HANDLE), true);
        return Replacement::kStandardOutput;
      }
      if (way == ReplacementWay::kInPlace) return Replacement::kInPlace;
    }
    // Opened for writing, without emptying it, an existing file shows whether it may be
    // written (not read-only, no folder, nobody else writing it) and whether it is a file on
    // a disk rather than a device.
    HANDLE old_file = INVALID_HANDLE_VALUE;
    const DWORD attributes = GetFileAttributesW(replacement_target);
    const bool read_only =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    const bool opened = !read_only && Retrying([&] {
      old_file = CreateFileW(replacement_target, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      return old_file != INVALID_HANDLE_VALUE;
    });
    if (read_only) return Replacement::kRefused;
    if (!opened) {
      // A missing file is made anew (where its folder is missing, that fails below).
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
        return Replacement::kRefused;
      }
    } else {
      const bool on_disk = GetFileType(old_file) == FILE_TYPE_DISK && !IsDirectory(old_file);
      if (on_disk) {
        // Where the name leads through symbolic links, the file they end at is replaced and
        // the links stay. A file system that cannot tell has the name itself replaced.
        wchar_t final_path[kPathRoom];
        const DWORD length = GetFinalPathNameByHandleW(old_file, final_path, kPathRoom - 32,
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length > 0 && length < kPathRoom - 32) {
          wmemcpy(replacement_target, final_path, length + 1);
        }
      }
      CloseHandle(old_file);
      if (!on_disk) return Replacement::kInPlace;
    }

    static bool handler_installed = false;
    if (!handler_installed)
      handler_installed = SetConsoleCtrlHandler(RemoveTemporaryFileOnControl, TRUE);
    // Named after the file it replaces, with the process number and, should a file of that
    // name be left from a run that was killed, a count.
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
      if (!WideTemporaryName(attempt, replacement_temporary)) break;
      HANDLE file = INVALID_HANDLE_VALUE;
      const bool created = Retrying([&] {
        file = CreateFileW(replacement_temporary, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        return file != INVALID_HANDLE_VALUE;
      });
      if (!created) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
        // A folder that takes no new file, or a path that only the node file's own name
        // keeps short enough: the file itself is written, as it may be (a missing folder
        // then fails there).
        if (error == ERROR_ACCESS_DENIED || error == ERROR_FILENAME_EXCED_RANGE ||
            error == ERROR_PATH_NOT_FOUND) {
          return Replacement::kInPlace;
        }
        return Replacement::kRefused;
      }
      AcquireSRWLockExclusive(&replacement_lock);
      replacement_file = file;
      replacement_pending = true;
      ReleaseSRWLockExclusive(&replacement_lock);
      *handle = FromHandle(file, false);
      return Replacement::kTemporaryFile;
    }
    return Replacement::kInPlace;
  }

  bool CommitReplacement(FileHandle /*handle*/) override {
    AcquireSRWLockExclusive(&replacement_lock);
    // Nothing pending: a control event has removed the temporary file already.
    bool ok = replacement_pending;
    if (ok) {
      ok = FlushFileBuffers(replacement_file) != 0;
      if (!CloseHandle(replacement_file)) ok = false;
      if (ok) {
        ok = Retrying([] {
          return MoveFileExW(replacement_temporary, replacement_target,
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        });
      }
      if (!ok) DeleteFileW(replacement_temporary);
      replacement_file = INVALID_HANDLE_VALUE;
      replacement_pending = false;
    }
    ReleaseSRWLockExclusive(&replacement_lock);
    return ok;
  }

  void AbandonReplacement() override { RemoveTemporaryFile(); }

  bool IsRegularFile(const Str255& name) override {
    std::string path;
    if (name.Empty() || !ToSystemPath(name, &path)) return false;
    const HANDLE file = OpenForAttributes(path);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool regular = GetFileType(file) == FILE_TYPE_DISK && !IsDirectory(file);
    CloseHandle(file);
    return regular;
  }

  bool IdentifyFile(const Str255& name, FileIdentity* identity) override {
    std::string path;
    if (name.Empty() || !ToSystemPath(name, &path)) return false;
    const HANDLE file = OpenForAttributes(path);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION information;
    const bool known = GetFileInformationByHandle(file, &information);
    CloseHandle(file);
    if (!known) return false;
    *identity = FileIdentity{
        information.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
    return true;
  }

  PathKind ClassifyPath(const Str255& name) override {
    if (name.Empty()) return PathKind::kStandardOutput;
    std::string path;
    if (!ToSystemPath(name, &path)) return PathKind::kNothing;
    const HANDLE file = OpenForAttributes(path);
    if (file == INVALID_HANDLE_VALUE) return PathKind::kNothing;
    PathKind kind = PathKind::kOther;
    if (GetFileType(file) == FILE_TYPE_DISK && !IsDirectory(file)) {
      kind = IsSameFile(file, GetStdHandle(STD_OUTPUT_HANDLE)) ? PathKind::kStandardOutput
                                                               : PathKind::kRegularFile;
    }
    CloseHandle(file);
    return kind;
  }

  bool RegularFileTimestamp(const Str255& name, std::uint32_t* timestamp) override {
    std::string path;
    if (name.Empty() || !ToSystemPath(name, &path)) return false;
    // The times are those of a symbolic link's target.
    const HANDLE file = OpenForAttributes(path);
    if (file == INVALID_HANDLE_VALUE) return false;
    FILETIME last_write;
    const bool regular = GetFileType(file) == FILE_TYPE_DISK && !IsDirectory(file) &&
                         GetFileTime(file, nullptr, nullptr, &last_write);
    CloseHandle(file);
    if (regular) *timestamp = DosTimestamp(last_write);
    return regular;
  }

  std::int64_t ReadBytes(FileHandle handle, void* buffer, std::int64_t capacity) override {
    DWORD got = 0;
    if (ReadFile(ToHandle(handle), buffer, Chunk(capacity), &got, nullptr)) return got;
    // A pipe whose writer has gone has simply ended.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  }

  bool WriteBytes(FileHandle handle, const void* bytes, std::int64_t count) override {
    const char* next = static_cast<const char*>(bytes);
    while (count > 0) {
      DWORD put = 0;
      if (!WriteFile(ToHandle(handle), next, Chunk(count), &put, nullptr) || put == 0) {
        return false;
      }
      next += put;
      count -= put;
    }
    return true;
  }

  bool FileSize(FileHandle handle, std::uint64_t* size) override {
    LARGE_INTEGER bytes;
    if (GetFileType(ToHandle(handle)) != FILE_TYPE_DISK ||
        !GetFileSizeEx(ToHandle(handle), &bytes)) {
      return false;
    }
    *size = static_cast<std::uint64_t>(bytes.QuadPart);
    return true;
  }

  std::int64_t ReadBytesAt(FileHandle handle, std::uint64_t offset, void* buffer,
                           std::int64_t capacity) override {
    const HANDLE file = ToHandle(handle);
    if (GetFileType(file) != FILE_TYPE_DISK) return -1;
    // A read at an offset moves the file pointer of a handle opened without overlapped
    // I/O; it is put back, so that this leaves the position alone as on POSIX.
    LARGE_INTEGER position;
    if (!SetFilePointerEx(file, LARGE_INTEGER{}, &position, FILE_CURRENT)) return -1;
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const bool ok = ReadFile(file, buffer, Chunk(capacity), &got, &at);
    const DWORD error = GetLastError();
    SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
    if (ok) return got;
    return error == ERROR_HANDLE_EOF ? 0 : -1;
  }

  bool CloseFile(FileHandle handle) override {
    if (!handle.IsOpen() || handle.is_standard) return true;
    return CloseHandle(ToHandle(handle)) != 0;
  }

  void PrepareStandardOutput() override {
    // The program writes through the handles, which know no text mode; the C runtime's
    // streams are switched too, so that nothing can ever turn LF into CR LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
  }

  unsigned char DirectorySeparator() const override { return '\\'; }

  Str255 DirectoryPart(const Str255& pattern) const override {
    for (int position = pattern.Length(); position >= 1; --position) {
      const unsigned char byte = pattern.At(position);
      if (byte == '\\' || byte == '/') return SubText(pattern, 1, position);
    }
    // "C:nodelist.*" searches the current directory of drive C.
    if (pattern.Length() >= 2 && pattern.At(2) == ':') return SubText(pattern, 1, 2);
    return Str255();
  }

  int SearchDirectory(const Str255& pattern, const DirectoryVisitor& visit) override {
    std::string path;
    if (!ToSystemPath(pattern, &path)) return 0;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    const std::string directory = DirectoryPart(pattern).ToString();
    int visited = 0;
    do {
      // Directories, "." and ".." among them, never take part; hidden, system and
      // read-only files do.
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
      FILETIME last_write = found.ftLastWriteTime;
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
          !FollowLink(directory + found.cFileName, &last_write)) {
        continue;
      }
      visit(DirectoryEntry{found.cFileName, DosTimestamp(last_write)});
      ++visited;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return visited;
  }

  Str255 ExecutablePath(const char* /*argv0*/) override {
    std::string path(32768, '\0');
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    unsigned console = GetConsoleOutputCP();
    if (console == 0) console = GetOEMCP();  // no console attached: the OEM code page
    // Converted whole, then cut: the first 255 bytes of what the console receives.
    return Str255::FromView(ConvertCodePage(path, GetACP(), console));
  }

  int AvailableProcessors() const override {
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask)) return 1;
    int count = 0;
    for (; process_mask != 0; process_mask &= process_mask - 1)
      ++count;
    return count > 0 ? count : 1;
  }
};

}  // namespace

std::string ConvertCodePage(std::string_view text, unsigned from, unsigned to) {
  if (from == to || text.empty()) return std::string(text);
  const int count = static_cast<int>(text.size());
  const int wide_length = MultiByteToWideChar(from, 0, text.data(), count, nullptr, 0);
  if (wide_length <= 0) return std::string(text);
  std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
  MultiByteToWideChar(from, 0, text.data(), count, wide.data(), wide_length);
  const int length =
      WideCharToMultiByte(to, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string(text);
  std::string converted(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(to, 0, wide.data(), wide_length, converted.data(), length, nullptr, nullptr);
  return converted;
}

Platform& SystemPlatform() {
  static Win32Platform platform;
  return platform;
}

}  // namespace vantrope::platform
