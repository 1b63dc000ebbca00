// Helpers for unit tests that work with byte texts and files: texts of repeated bytes, any
// text shown readably (escaped bytes, long runs shortened) in a failing table row, and a
// fresh temporary folder for files written and read back byte for byte.
#ifndef VANTROPE_TESTING_TEXT_TESTING_H_
#define VANTROPE_TESTING_TEXT_TESTING_H_

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "text/str255.h"

namespace vantrope::testing {

// count copies of byte.
inline std::string Repeat(char byte, std::size_t count) {
  return std::string(count, byte);
}

// The bytes as a C-like literal: printable ASCII as is, every other byte as \xNN, and a run
// of more than eight equal bytes as <count x 'byte'>, so that a 300-byte line stays short.
inline std::string Printable(std::string_view bytes) {
  std::string shown = "\"";
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t run = 1;
    while (i + run < bytes.size() && bytes[i + run] == bytes[i])
      ++run;
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    char one[8];
    if (byte >= 32 && byte < 127 && byte != '"' && byte != '\\') {
      std::snprintf(one, sizeof one, "%c", byte);
    } else {
      std::snprintf(one, sizeof one, "\\x%02X", byte);
    }
    if (run > 8) {
      shown += '<';
      shown += std::to_string(run);
      shown += " x '";
      shown += one;
      shown += "'>";
      i += run;
    } else {
      shown += one;
      ++i;
    }
  }
  return shown + "\"";
}

inline std::string Printable(const Str255& text) {
  return Printable(text.View());
}

// A folder of its own under the system's temporary folder, removed with everything in it
// when the value goes. Its name is random, so that test processes running side by side
// never share one.
class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    const std::string name = "vantrope-test-" + std::to_string(random()) + std::to_string(random());
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The full name of an entry of the folder, and of the folder itself.
  std::string Path(const std::string& name) const { return (path_ / name).string(); }
  std::string Path() const { return path_.string(); }

  // Writes bytes into a file of the folder; its full name.
  std::string Write(const std::string& name, std::string_view bytes) const {
    const std::string path = Path(name);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // The bytes of a file, given its full name.
  static std::string Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path path_;
};

}  // namespace vantrope::testing

#endif  // VANTROPE_TESTING_TEXT_TESTING_H_
