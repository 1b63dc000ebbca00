// The Windows replacement of a file whole (Platform::BeginReplacement and its kin): a
// temporary file beside it with the old file's attributes, put in its place by ReplaceFileW
// (which keeps its security descriptor too) when complete; a console control handler that
// removes the temporary file; the temporary files of killed runs removed. Only
// platform_win32.cc calls it.
#ifndef VANTROPE_PLATFORM_WIN32_REPLACEMENT_H_
#define VANTROPE_PLATFORM_WIN32_REPLACEMENT_H_

#include "platform/platform.h"
#include "platform/windows_api.h"
#include "text/str255.h"

namespace vantrope::platform::win32 {

Replacement BeginReplacement(const Str255& name, FileHandle* handle);
bool CommitReplacement(FileHandle handle);
void AbandonReplacement();

// True when the handle is open on a folder.
bool IsDirectory(HANDLE handle);

// Another program holding a file open (a concurrent run, binkd reading it) makes an open,
// a rename or a replacement fail for a moment with one of these errors.
bool IsPassing(DWORD error);

// Calls attempt until it succeeds, fails for a lasting reason, or 2 seconds are up; the
// last error stays for the caller.
template <typename Attempt>
bool Retrying(Attempt attempt) {
  constexpr ULONGLONG kRetryMilliseconds = 2000;
  constexpr DWORD kRetryPause = 20;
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

}  // namespace vantrope::platform::win32

#endif  // VANTROPE_PLATFORM_WIN32_REPLACEMENT_H_
