/*
 * Reports broken properties, keeps a folder for a run's files, and restates the rules under test
 * as slow, direct code whose results can be set against the program's. The file helpers report
 * trouble through Require as well, so it ends the process. The larger checks rest on the smaller
 * ones: IsPlainAddress compares each part with what PlainAddressNumber makes of it, and
 * ReferenceListCrc hands the text below the first line to ReferenceTextCrc. The shared state is
 * the scratch folder's name, set by the first ScratchFolder call and read again at exit.
 */
#include "fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace vantrope::fuzz {
namespace {

// The backslash is escaped as well, so a printed \x1a can only stand for the byte 26, not for four
// bytes of the input.
std::string Escaped(std::string_view text) {
  std::string result;
  for (unsigned char byte : text) {
    if (byte >= 32 && byte < 127 && byte != '\\') {
      result += static_cast<char>(byte);
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", byte);
      result += code;
    }
  }
  return result;
}

// Held by pointer and never deleted, so no static destructor can take the name away before the
// exit handler reads it.
std::string* scratch_folder = nullptr;

void RemoveScratchFolder() {
  std::error_code ignored;
  if (scratch_folder != nullptr) std::filesystem::remove_all(*scratch_folder, ignored);
}

}  // namespace

void Require(bool condition, const char* property, std::string_view text) {
  if (condition) return;
  std::fprintf(stderr, "\n*** property broken: %s\n*** text: \"%s\"\n", property,
               Escaped(text).c_str());
  // abort runs no atexit handlers, so after a broken property the scratch folder stays on disk
  // with the files of the failing input.
  std::abort();
}

const std::string& ScratchFolder() {
  if (scratch_folder != nullptr) return *scratch_folder;
  std::error_code error;
  std::filesystem::path base = "/dev/shm";
  if (!std::filesystem::is_directory(base, error)) base = std::filesystem::temp_directory_path();
  std::random_device random;
  for (;;) {
    const std::filesystem::path folder =
        base / ("vantrope-fuzz-" + std::to_string(random()) + std::to_string(random()));
    // create_directory returns false without an error when the folder is already there; the loop
    // then draws another name. A real error ends in the Require below.
    if (std::filesystem::create_directory(folder, error)) {
      scratch_folder = new std::string(folder.string() + "/");
      std::atexit(RemoveScratchFolder);
      return *scratch_folder;
    }
    Require(!error, "the scratch folder can be created", folder.string());
  }
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing first flushes the buffer, so that a full disk shows in the stream state tested next.
  file.close();
  Require(static_cast<bool>(file), "a scratch file can be written", path);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  Require(static_cast<bool>(file), "a scratch file can be read", path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool HasBlankOrControlByte(std::string_view text) {
  for (unsigned char byte : text) {
    if (byte < 33 || byte == 127) return true;
  }
  return false;
}

// Leading zeros are dropped, not refused: "0052" gives "52", "000" gives "0", while "65536" gives
// empty text. A caller that insists on plain form compares the result with its input.
std::string PlainAddressNumber(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return "";
  const std::size_t first = text.find_first_not_of('0');
  if (first == std::string_view::npos) return "0";
  const std::string digits(text.substr(first));
  // The length test comes first, because stoul throws on a run of digits too long for its type.
  if (digits.size() > 5 || std::stoul(digits) > 65535) return "";
  return digits;
}

bool IsPlainAddress(std::string_view address) {
  // Cut at every separator, each separator kept with the part after it.
  std::vector<std::string> parts(1);
  std::string separators;
  for (char c : address) {
    if (c == ':' || c == '/' || c == '.') {
      separators += c;
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  if (separators != ":/" && separators != ":/.") return false;
  for (const std::string& part : parts) {
    if (part.empty() || PlainAddressNumber(part) != part) return false;
  }
  return separators == ":/" || parts.back() != "0";
}

std::vector<std::string> ReferenceLines(std::string_view input) {
  constexpr char kCr = 13, kLf = 10, kSub = 26;
  std::vector<std::string> lines;
  std::size_t at = 0;
  const std::size_t end = input.size();
  while (at < end && input[at] != kSub) {
    std::string line;
    // Stops at 255 bytes and leaves the rest: of a 300-byte line, the loop below drops the other
    // 45 together with the line break. A line break met at once gives an empty line, which is
    // kept.
    while (at < end && line.size() < 255 && input[at] != kCr && input[at] != kLf &&
           input[at] != kSub) {
      line += input[at++];
    }
    // Skip the rest of the line and one line break; a SUB stops the skipping in front of it.
    while (at < end && input[at] != kSub) {
      const char byte = input[at++];
      if (byte == kLf) break;
      if (byte == kCr) {
        if (at < end && input[at] == kLf) ++at;
        break;
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::uint16_t ReferenceTextCrc(std::string_view text) {
  std::uint16_t crc = 0;
  const auto add = [&crc](unsigned char byte) {
    crc ^= static_cast<std::uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
  };
  for (std::size_t at = 0; at < text.size() && text[at] != 26; ++at) {
    if (text[at] == 13 || text[at] == 10) {
      if (text[at] == 13 && at + 1 < text.size() && text[at + 1] == 10) ++at;
      add(13);
      add(10);
    } else {
      add(static_cast<unsigned char>(text[at]));
    }
  }
  return crc;
}

ReferenceCrc ReferenceListCrc(std::string_view list) {
  const std::size_t line_end = list.find_first_of(std::string_view("\r\n\x1a", 3));
  const std::string_view first_line = list.substr(0, std::min<std::size_t>(line_end, 255));
  if (first_line.empty() || first_line[0] != ';') return ReferenceCrc::kNone;
  const std::size_t colon = first_line.rfind(':');
  if (colon == std::string_view::npos) return ReferenceCrc::kNone;
  std::string digits(first_line.substr(colon + 1));
  digits.erase(0, digits.find_first_not_of(' '));
  digits.erase(digits.find_last_not_of(' ') + 1);
  if (digits.size() != 5 || digits.find_first_not_of("0123456789") != std::string::npos ||
      std::stoul(digits) > 65535) {
    return ReferenceCrc::kNone;
  }
  std::size_t rest = list.size();  // the first line ends at a SUB or the end: nothing follows
  if (line_end != std::string_view::npos && list[line_end] != 26) {
    // line_end may lie beyond byte 255: the value is read from the cut line, but the counted text
    // starts after the real line break.
    rest = line_end + (list.compare(line_end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return ReferenceTextCrc(list.substr(std::min(rest, list.size()))) == std::stoul(digits)
             ? ReferenceCrc::kMatches
             : ReferenceCrc::kDiffers;
}

bool ReferenceWildcardMatch(std::string_view text, std::string_view pattern) {
  // matches[j]: the pattern's first i bytes match the text's first j bytes.
  std::vector<char> matches(text.size() + 1, 0);
  matches[0] = 1;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    std::vector<char> next(text.size() + 1, 0);
    const char p = pattern[i];
    for (std::size_t j = 0; j <= text.size(); ++j) {
      if (p == '*') {
        // "*" matches nothing (matches[j]) or one byte more than it already did (next[j - 1]). For
        // "a*" on "ab" the row goes from 1,0,0 to 0,1,0 after "a" and to 0,1,1 after "*": a match.
        next[j] = matches[j] || (j > 0 && next[j - 1]);
      } else if (j > 0) {
        next[j] = matches[j - 1] && (p == '?' || p == text[j - 1]);
      }
    }
    matches.swap(next);
  }
  return matches[text.size()] != 0;
}

bool SplitNodeFile(std::string_view file, std::vector<std::string>* lines) {
  lines->clear();
  std::size_t at = 0;
  while (at < file.size()) {
    const std::size_t cr = file.find('\r', at);
    // A CR counts only with an LF right behind it, so a lone CR or a last line without its line
    // break fails; the lines found before that stay in lines.
    if (cr == std::string_view::npos || cr + 1 >= file.size() || file[cr + 1] != '\n') return false;
    const std::string_view line = file.substr(at, cr - at);
    if (line.find('\n') != std::string_view::npos) return false;
    lines->emplace_back(line);
    at = cr + 2;
  }
  return true;
}

void RequireSafeHost(std::string_view host, bool asterisk_allowed) {
  Require(!host.empty(), "a host is never empty");
  for (unsigned char byte : host) {
    Require(byte >= 33 && byte <= 126, "a host holds printable ASCII bytes only", host);
  }
  Require(host.find(',') == std::string_view::npos, "a host never holds a comma", host);
  Require(host.front() != '-', "a host never begins with \"-\"", host);
  Require(asterisk_allowed || host.find('*') == std::string_view::npos,
          "\"*\" stands in a host only where the asterisk switch is set", host);
}

}  // namespace vantrope::fuzz
