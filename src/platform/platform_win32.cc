// Windows side of the platform interface: CreateFileW handles that let others read but
// not write, a file replaced whole (platform_win32_replacement.cc), FindFirstFileW for
// the directory search, GetModuleFileNameA for the executable's path. Names are bytes in
// the ANSI code page; each is opened by the wide name it stands for (win32_names.h), so
// that a name found or given outside the code page opens the file it names.
#include "platform/windows_api.h"

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/dos_timestamp.h"
#include "platform/path_separator.h"
#include "platform/platform.h"
#include "platform/win32_code_page.h"
#include "platform/win32_names.h"
#include "platform/win32_replacement.h"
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

using win32::IsDirectory;

// Opens a file for its attributes only, with every sharing mode, so that whoever holds the
// file is not disturbed; a symbolic link is followed to its target, and a folder opens too.
HANDLE OpenForAttributes(const std::wstring& path) {
  return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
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
// may write it, and a file that someone holds open for writing cannot be opened. The
// system's error stays for the caller.
bool Open(const Str255& name, DWORD access, DWORD disposition, FileHandle* handle) {
  std::wstring path;
  if (!WideName(name, &path)) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  const HANDLE file = CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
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
bool FollowLink(const std::wstring& path, FILETIME* last_write) {
  const HANDLE file = OpenForAttributes(path);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information;
  const bool ok = GetFileInformationByHandle(file, &information) &&
                  (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  CloseHandle(file);
  if (ok) *last_write = information.ftLastWriteTime;
  return ok;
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
    // Opened, then emptied: CREATE_ALWAYS would refuse a hidden or system file, and would
    // give it other attributes.
    if (!win32::Retrying([&] { return Open(name, GENERIC_WRITE, OPEN_ALWAYS, handle); })) {
      return false;
    }
    if (!SetEndOfFile(ToHandle(*handle))) {
      CloseHandle(ToHandle(*handle));
      return false;
    }
    return true;
  }

  bool OpenForReadingWhenFree(const Str255& name, FileHandle* handle) override {
    if (name.Empty()) return OpenForReading(name, handle);
    return win32::Retrying([&] { return Open(name, GENERIC_READ, OPEN_EXISTING, handle); });
  }

  Replacement BeginReplacement(const Str255& name, FileHandle* handle) override {
    return win32::BeginReplacement(name, handle);
  }

  bool CommitReplacement(FileHandle handle) override { return win32::CommitReplacement(handle); }

  void AbandonReplacement() override { win32::AbandonReplacement(); }

  bool IsRegularFile(const Str255& name) override {
    std::wstring path;
    if (name.Empty() || !WideName(name, &path)) return false;
    const HANDLE file = OpenForAttributes(path);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool regular = GetFileType(file) == FILE_TYPE_DISK && !IsDirectory(file);
    CloseHandle(file);
    return regular;
  }

  bool IdentifyFile(const Str255& name, FileIdentity* identity) override {
    std::wstring path;
    if (name.Empty() || !WideName(name, &path)) return false;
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
    std::wstring path;
    if (!WideName(name, &path)) return PathKind::kNothing;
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
    std::wstring path;
    if (name.Empty() || !WideName(name, &path)) return false;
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

  bool EndsInSeparator(const Str255& path) const override {
    return !path.Empty() && LastSeparator(path, "\\", IsAnsiLeadByte) == path.Length();
  }

  Str255 DirectoryPart(const Str255& pattern) const override {
    const int separator = LastSeparator(pattern, "\\/", IsAnsiLeadByte);
    if (separator > 0) return SubText(pattern, 1, separator);
    // "C:nodelist.*" searches the current directory of drive C.
    if (pattern.Length() >= 2 && pattern.At(2) == ':' && !IsAnsiLeadByte(pattern.At(1))) {
      return SubText(pattern, 1, 2);
    }
    return Str255();
  }

  // Every name found is shown in the ANSI code page and opened by its own wide name. Two
  // names that the code page shows alike ("łódź.ndl" beside "lódz.ndl") would be one path
  // to the program: of those, only the newest takes part (of equal ones the later), and
  // its path opens it.
  int SearchDirectory(const Str255& pattern, const DirectoryVisitor& visit) override {
    std::wstring wide_pattern;
    if (!WideName(pattern, &wide_pattern)) return 0;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(wide_pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    const Str255 directory = DirectoryPart(pattern);
    std::wstring wide_directory;
    if (!WideName(directory, &wide_directory)) wide_directory.clear();
    struct Found {
      std::wstring wide_name;
      DirectoryEntry entry;
    };
    std::vector<Found> entries;
    std::map<std::string, std::size_t> newest;  // by the name shown: the entry that takes part
    do {
      // Directories, "." and ".." among them, never take part; hidden, system and
      // read-only files do.
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
      FILETIME last_write = found.ftLastWriteTime;
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
          !FollowLink(wide_directory + found.cFileName, &last_write)) {
        continue;
      }
      entries.push_back(
          {found.cFileName, {AnsiFromWide(found.cFileName), DosTimestamp(last_write)}});
      const auto [chosen, first] =
          newest.try_emplace(entries.back().entry.name, entries.size() - 1);
      if (!first && entries[chosen->second].entry.timestamp <= entries.back().entry.timestamp) {
        chosen->second = entries.size() - 1;
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    int visited = 0;
    for (std::size_t index = 0; index < entries.size(); ++index) {
      const Found& taken = entries[index];
      if (newest[taken.entry.name] != index) continue;
      KeepWideName(directory.ToString() + taken.entry.name, wide_directory + taken.wide_name);
      visit(taken.entry);
      ++visited;
    }
    return visited;
  }

  std::vector<std::string> CommandLineParameters(int argc, char** argv) override {
    std::vector<std::string> parameters = Platform::CommandLineParameters(argc, argv);
    // The C runtime's parameters stay what the program reads. The wide command line only
    // says which file a parameter names, where it is the same parameter seen in wide
    // characters (the same split, and shown alike in the ANSI code page).
    int count = 0;
    wchar_t** const wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return parameters;
    if (count == argc) {
      for (int i = 1; i < argc; ++i) {
        if (AnsiFromWide(wide[i]) == parameters[static_cast<std::size_t>(i) - 1]) {
          KeepWideName(parameters[static_cast<std::size_t>(i) - 1], wide[i]);
        }
      }
    }
    LocalFree(wide);
    return parameters;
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
