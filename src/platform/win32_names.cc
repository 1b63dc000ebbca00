/*
 * Translates file names between ANSI bytes and wide characters, with a process-wide map that
 * remembers the wide name behind bytes that cannot express it. KeepWideName adds or drops entries;
 * WideName and WideNameInto look there first and convert through the code page only when nothing
 * is kept. A name therefore has to be kept before it is looked up. Every access to the map happens
 * under kept_lock.
 */
#include "platform/win32_names.h"

#include <map>
#include <mutex>

#include "platform/windows_api.h"
#include "text/text_utils.h"

namespace vantrope::platform {
namespace {

// The names kept, by their bytes. Searches and opens happen on the calling thread, but a
// lock costs nothing beside a file system call.
std::mutex kept_lock;
// The static is built on first use, whatever the order in which other globals are set up.
// std::less<> lets find compare a string_view directly, without a temporary std::string.
std::map<std::string, std::wstring, std::less<>>& KeptNames() {
  static std::map<std::string, std::wstring, std::less<>> names;
  return names;
}

}  // namespace

std::wstring WideFromAnsi(std::string_view text) {
  // The API reports an error for a count of zero, so empty text is answered before the call.
  if (text.empty()) return std::wstring();
  const int count = static_cast<int>(text.size());
  // With no output buffer the call only measures. The count is explicit, so the length includes no
  // terminator and the string gets exactly that size.
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), count, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), count, wide.data(), length);
  return wide;
}

std::string AnsiFromWide(std::wstring_view text) {
  if (text.empty()) return std::string();
  const int count = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_ACP, 0, text.data(), count, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), count, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

void KeepWideName(std::string_view path, std::wstring_view wide) {
  // If the code page turns "Łódź" into "Lodz", reading those bytes back gives "Lodz", which
  // differs, so the wide name is kept. The conversion runs before the lock is taken.
  const bool plain = WideFromAnsi(path) == wide;
  const std::lock_guard<std::mutex> hold(kept_lock);
  auto& names = KeptNames();
  const auto found = names.find(path);
  if (plain) {
    if (found != names.end()) names.erase(found);
  } else if (found != names.end()) {
    found->second = wide;
  } else {
    names.emplace(std::string(path), std::wstring(wide));
  }
}

bool WideName(const Str255& name, std::wstring* wide) {
  if (FindByte(0, name) != 0) return false;
  {
    const std::lock_guard<std::mutex> hold(kept_lock);
    const auto& names = KeptNames();
    const auto found = names.find(name.View());
    if (found != names.end()) {
      *wide = found->second;
      return true;
    }
  }
  *wide = WideFromAnsi(name.View());
  // An empty result means the conversion failed, unless the name itself was empty.
  return !wide->empty() || name.Empty();
}

bool WideNameInto(const Str255& name, wchar_t* out, int size) {
  if (FindByte(0, name) != 0 || size < 1) return false;
  {
    const std::lock_guard<std::mutex> hold(kept_lock);
    const auto& names = KeptNames();
    const auto found = names.find(name.View());
    if (found != names.end()) {
      // The extra one is for the terminator, which copy does not write: a kept name of 4
      // characters needs a size of at least 5.
      if (found->second.size() + 1 > static_cast<std::size_t>(size)) return false;
      found->second.copy(out, found->second.size());
      out[found->second.size()] = 0;
      return true;
    }
  }
  // An empty name is valid, but the conversion below would report it as a failure.
  if (name.Empty()) {
    out[0] = 0;
    return true;
  }
  const int length = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(name.Bytes()),
                                         name.Length(), out, size - 1);
  if (length <= 0) return false;
  out[length] = 0;
  return true;
}

// In some double-byte code pages the second byte can equal a backslash, so a scan for separators
// has to step over both bytes.
bool IsAnsiLeadByte(unsigned char byte) {
  return IsDBCSLeadByte(byte) != 0;
}

}  // namespace vantrope::platform
