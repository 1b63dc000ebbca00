// Windows replacement of a file whole. Paths are wide: NODEFILE is turned into the wide
// name it stands for once, and everything after works on the names the file system holds,
// so that a folder named outside the code page is never read back as "?" or as a
// look-alike of another folder.
#include <cstring>
#include <cwchar>
#include <string_view>

#include "platform/replacement_choice.h"
#include "platform/win32_names.h"
#include "platform/win32_replacement.h"

namespace vantrope::platform::win32 {
namespace {

FileHandle FromHandle(HANDLE handle, bool is_standard) {
  return FileHandle{reinterpret_cast<std::intptr_t>(handle), is_standard};
}

// The replacement under way, in static storage. A console control handler runs on a
// thread of its own: the lock keeps it from removing the temporary file while it is
// being committed, and the commit from using a handle the handler has closed.
constexpr DWORD kPathRoom = 1024;
wchar_t replacement_target[kPathRoom];     // the file replaced: the node file or a link's end
wchar_t replacement_temporary[kPathRoom];  // the file written meanwhile
wchar_t replacement_backup[kPathRoom];     // where ReplaceFileW puts the old file, removed after
unsigned replacement_attempt = 0;          // the count in the temporary file's name
bool replacement_target_existed = false;
HANDLE replacement_file = INVALID_HANDLE_VALUE;
bool replacement_pending = false;
SRWLOCK replacement_lock = SRWLOCK_INIT;

constexpr wchar_t kSeparators[] = L"\\/:";
constexpr std::size_t kLongestName = 255;

// Where the target's own name begins in it.
std::size_t NameStart(const wchar_t* path) {
  std::size_t start = wcslen(path);
  while (start > 0 && wcschr(kSeparators, path[start - 1]) == nullptr)
    --start;
  return start;
}

int Suffix(unsigned long process, unsigned attempt, wchar_t* suffix, std::size_t size) {
  return swprintf(suffix, size, L".%lu-%u.tmp", process, attempt);
}

// The target's path with ".<process>-<attempt>.tmp" after it, its own name cut so that
// the whole name keeps to 255 characters. False when it does not fit.
bool WideTemporaryName(unsigned attempt, wchar_t* out) {
  wchar_t suffix[48];
  const int suffix_length =
      Suffix(static_cast<unsigned long>(GetCurrentProcessId()), attempt, suffix, 48);
  if (suffix_length <= 0) return false;
  const std::size_t target_length = wcslen(replacement_target);
  const std::size_t name_start = NameStart(replacement_target);
  std::size_t name_length = target_length - name_start;
  const std::size_t longest = kLongestName - static_cast<std::size_t>(suffix_length);
  if (name_length > longest) name_length = longest;
  if (name_start + name_length + static_cast<std::size_t>(suffix_length) + 1 > kPathRoom) {
    return false;
  }
  wmemcpy(out, replacement_target, name_start + name_length);
  wcscpy(out + name_start + name_length, suffix);
  return true;
}

// The digits that end at end (exclusive); the first of them, or end when there are none.
std::size_t DigitsBefore(std::wstring_view text, std::size_t end) {
  std::size_t first = end;
  while (first > 0 && text[first - 1] >= L'0' && text[first - 1] <= L'9')
    --first;
  return first;
}

// True when entry is a name WideTemporaryName gives for a target whose own name is
// target_name; *process is then the process number in it.
bool IsTemporaryNameOf(std::wstring_view target_name, std::wstring_view entry,
                       unsigned long* process) {
  constexpr std::wstring_view kEnd = L".tmp";
  if (entry.size() <= kEnd.size() || entry.substr(entry.size() - kEnd.size()) != kEnd) {
    return false;
  }
  const std::size_t attempt_end = entry.size() - kEnd.size();
  const std::size_t attempt = DigitsBefore(entry, attempt_end);
  if (attempt == attempt_end || attempt < 1 || entry[attempt - 1] != L'-') return false;
  const std::size_t process_end = attempt - 1;
  const std::size_t digits = DigitsBefore(entry, process_end);
  if (digits == process_end || process_end - digits > 10 || digits < 1 ||
      entry[digits - 1] != L'.') {
    return false;
  }
  const std::size_t name_length = digits - 1;
  const std::size_t suffix_length = entry.size() - name_length;
  std::size_t expected_length = target_name.size();
  if (expected_length + suffix_length > kLongestName) {
    if (suffix_length >= kLongestName) return false;
    expected_length = kLongestName - suffix_length;
  }
  if (name_length != expected_length ||
      entry.substr(0, name_length) != target_name.substr(0, name_length)) {
    return false;
  }
  unsigned long long number = 0;
  for (std::size_t digit = digits; digit < process_end; ++digit)
    number = number * 10 + static_cast<unsigned long long>(entry[digit] - L'0');
  if (number > 0xFFFFFFFFULL) return false;
  *process = static_cast<unsigned long>(number);
  return true;
}

// True when no process of that number runs on this machine (or one that has ended and
// is only held by a handle somewhere).
bool ProcessHasEnded(DWORD process_id) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
  CloseHandle(process);
  return ended;
}

// Removes the temporary files of this target that runs which were killed (taskkill /F, a
// power cut) left behind: those whose process no longer exists on this machine. A run
// holds its temporary file open without letting anyone delete it, so the file of a live
// run on another machine that shares the folder cannot be removed either.
void RemoveLeftTemporaryFiles() {
  const std::size_t name_start = NameStart(replacement_target);
  const std::wstring_view target_name(replacement_target + name_start);
  wchar_t pattern[kPathRoom];
  if (name_start + target_name.size() + 8 > kPathRoom) return;
  wmemcpy(pattern, replacement_target, name_start + target_name.size());
  wcscpy(pattern + name_start + target_name.size(), L"*.tmp");
  // A cut name is shorter than the target's: the search takes the folder's every *.tmp.
  if (target_name.size() > kLongestName - 16) wcscpy(pattern + name_start, L"*.tmp");
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return;
  const unsigned long own = GetCurrentProcessId();
  do {
    unsigned long process = 0;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        !IsTemporaryNameOf(target_name, found.cFileName, &process) || process == own ||
        !ProcessHasEnded(process)) {
      continue;
    }
    wchar_t path[kPathRoom];
    const std::size_t length = wcslen(found.cFileName);
    if (name_start + length + 1 > kPathRoom) continue;
    wmemcpy(path, replacement_target, name_start);
    wcscpy(path + name_start, found.cFileName);
    DeleteFileW(path);
  } while (FindNextFileW(search, &found));
  FindClose(search);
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

// The attributes the new file takes over from the old one; FILE_ATTRIBUTE_NORMAL for
// none (or no old file). ReplaceFileW merges them too, where the system implements it.
DWORD KeptAttributes() {
  const DWORD attributes = GetFileAttributesW(replacement_target);
  if (attributes == INVALID_FILE_ATTRIBUTES) return FILE_ATTRIBUTE_NORMAL;
  const DWORD kept =
      attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
  return kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL;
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

// Copies the complete temporary file into the target in place, which keeps everything of
// the target's; false when the target cannot be opened or written.
bool CopyInPlace() {
  const HANDLE from = CreateFileW(replacement_temporary, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (from == INVALID_HANDLE_VALUE) return false;
  HANDLE to = INVALID_HANDLE_VALUE;
  const bool opened = Retrying([&] {
    to = CreateFileW(replacement_target, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
    return to != INVALID_HANDLE_VALUE;
  });
  if (!opened) {
    CloseHandle(from);
    return false;
  }
  bool ok = true;
  char buffer[16384];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(from, buffer, sizeof buffer, &got, nullptr)) {
      ok = false;
      break;
    }
    if (got == 0) break;
    DWORD put = 0;
    if (!WriteFile(to, buffer, got, &put, nullptr) || put != got) {
      ok = false;
      break;
    }
  }
  ok = ok && SetEndOfFile(to) && FlushFileBuffers(to);
  if (!CloseHandle(to)) ok = false;
  CloseHandle(from);
  return ok;
}

// Puts the complete, closed temporary file in the target's place. An existing target is
// replaced by ReplaceFileW, which keeps its attributes and security descriptor; where
// that cannot be done for a lasting reason, the bytes are copied into it in place. A new
// one is the temporary file renamed.
bool PutInPlace() {
  const auto move = [] {
    return MoveFileExW(replacement_temporary, replacement_target,
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  };
  if (!replacement_target_existed) return Retrying(move);
  // With a name of its own for the old file, which no other file has: without one, a
  // failed replacement can leave the old file gone (and Wine leaves files of its own).
  bool backup_named = false;
  for (unsigned attempt = replacement_attempt + 1; attempt < replacement_attempt + 100; ++attempt) {
    if (!WideTemporaryName(attempt, replacement_backup)) break;
    if (GetFileAttributesW(replacement_backup) == INVALID_FILE_ATTRIBUTES &&
        GetLastError() == ERROR_FILE_NOT_FOUND) {
      backup_named = true;
      break;
    }
  }
  if (!backup_named) return CopyInPlace();
  if (Retrying([] {
        return ReplaceFileW(replacement_target, replacement_temporary, replacement_backup, 0,
                            nullptr, nullptr) != 0;
      })) {
    DeleteFileW(replacement_backup);
    return true;
  }
  const DWORD error = GetLastError();
  // Held by another program all along: the old file stays, as it would have for a rename.
  if (IsPassing(error)) return false;
  // The old file moved away to the backup name, the new one not put in its place: the new
  // one goes there as a new file, or else the old one comes back.
  if (GetFileAttributesW(replacement_target) == INVALID_FILE_ATTRIBUTES) {
    if (!Retrying(move)) {
      MoveFileExW(replacement_backup, replacement_target, MOVEFILE_WRITE_THROUGH);
      return false;
    }
    DeleteFileW(replacement_backup);
    return true;
  }
  return CopyInPlace();
}

}  // namespace

bool IsDirectory(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information;
  return GetFileInformationByHandle(handle, &information) &&
         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsPassing(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION;
}

Replacement BeginReplacement(const Str255& name, FileHandle* handle) {
  if (name.Empty() || !WideNameInto(name, replacement_target, static_cast<int>(kPathRoom) - 32)) {
    return Replacement::kInPlace;
  }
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
  replacement_target_existed = opened;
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
      if (length > 0 && length < kPathRoom - 32)
        wmemcpy(replacement_target, final_path, length + 1);
    }
    CloseHandle(old_file);
    if (!on_disk) return Replacement::kInPlace;
  }

  RemoveLeftTemporaryFiles();
  const DWORD kept_attributes = KeptAttributes();
  static bool handler_installed = false;
  if (!handler_installed)
    handler_installed = SetConsoleCtrlHandler(RemoveTemporaryFileOnControl, TRUE);
  // Named after the file it replaces, with the process number and, should a file of that
  // name be left from a run that was killed, a count.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    if (!WideTemporaryName(attempt, replacement_temporary)) break;
    HANDLE file = INVALID_HANDLE_VALUE;
    const bool created = Retrying([&] {
      file = CreateFileW(replacement_temporary, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                         kept_attributes, nullptr);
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
    replacement_attempt = attempt;
    replacement_file = file;
    replacement_pending = true;
    ReleaseSRWLockExclusive(&replacement_lock);
    *handle = FromHandle(file, false);
    return Replacement::kTemporaryFile;
  }
  return Replacement::kInPlace;
}

bool CommitReplacement(FileHandle /*handle*/) {
  AcquireSRWLockExclusive(&replacement_lock);
  // Nothing pending: a control event has removed the temporary file already.
  bool ok = replacement_pending;
  if (ok) {
    ok = FlushFileBuffers(replacement_file) != 0;
    if (!CloseHandle(replacement_file)) ok = false;
    if (ok) ok = PutInPlace();
    DeleteFileW(replacement_temporary);  // gone after a move; else it must not stay
    replacement_file = INVALID_HANDLE_VALUE;
    replacement_pending = false;
  }
  ReleaseSRWLockExclusive(&replacement_lock);
  return ok;
}

void AbandonReplacement() {
  RemoveTemporaryFile();
}

}  // namespace vantrope::platform::win32
