#include "config/binkd_words.h"

#include <cstddef>

namespace vantrope {
namespace {

bool IsSeparator(char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

bool IsDigit(char byte) {
  return byte >= '0' && byte <= '9';
}

// The C library's isspace in the "C" locale: what ends the name of a variable.
bool IsSpace(char byte) {
  return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

int HexValue(char byte) {
  if (IsDigit(byte)) return byte - '0';
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
  return -1;
}

char UpcaseAscii(char byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte;
}

class WordSplitter {
 public:
  WordSplitter(std::string_view line, const EnvironmentLookup& lookup)
      : line_(line), lookup_(lookup) {}

  std::vector<std::string> Split() {
    std::vector<std::string> words;
    while (true) {
      while (at_ < line_.size() && IsSeparator(line_[at_]))
        ++at_;
      // A "#" at the start of a word is a comment, whether or not a quote is open.
      if (at_ >= line_.size() || line_[at_] == '#') return words;
      std::string word;
      const bool line_goes_on = ReadWord(word);
      // binkd's words are C strings: a zero byte from an escape ends one.
      const std::size_t zero = word.find('\0');
      if (zero != std::string::npos) word.resize(zero);
      words.push_back(std::move(word));
      if (!line_goes_on) return words;
    }
  }

 private:
  // Reads one word from at_; false when the line ended inside it.
  bool ReadWord(std::string& word) {
    while (at_ < line_.size()) {
      const char byte = line_[at_];
      if (byte == '\\') {
        if (!ReadEscape(word)) return false;
      } else if (byte == '\n' || byte == '\r' || (!quoted_ && (byte == ' ' || byte == '\t'))) {
        return true;  // a CR ends a word also inside quotes
      } else if (byte == '"') {
        quoted_ = !quoted_;  // an open quote carries over to the next word
        ++at_;
      } else if (byte == '%') {
        if (!ReadVariable(word)) return false;
      } else {
        word.push_back(byte);
        ++at_;
      }
    }
    return false;
  }

  bool ReadEscape(std::string& word) {
    ++at_;
    if (at_ >= line_.size()) return false;
    const char byte = line_[at_];
    if (IsDigit(byte) || byte == 'x' || byte == 'X') {
      // Octal digits, or hex after an "x"; an 8 or 9 counts as octal digit all the same,
      // and the value keeps its low byte, as binkd reads it.
      int base = 8;
      if (byte == 'x' || byte == 'X') {
        base = 16;
        ++at_;
      }
      unsigned value = 0;
      while (at_ < line_.size()) {
        const int digit = HexValue(line_[at_]);
        if (digit < 0 || (base == 8 && digit > 9)) break;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        ++at_;
      }
      word.push_back(static_cast<char>(value & 0xFF));
      return true;
    }
    char escaped = byte;
    switch (byte) {
      case 'a':
        escaped = '\a';
        break;
      case 'b':
        escaped = '\b';
        break;
      case 'f':
        escaped = '\f';
        break;
      case 'n':
        escaped = '\n';
        break;
      case 'r':
        escaped = '\r';
        break;
      case 't':
        escaped = '\t';
        break;
      case 'E':
        escaped = '\033';
        break;
      default:
        break;
    }
    word.push_back(escaped);
    ++at_;
    return true;
  }

  // At a "%": "%%" is one "%"; otherwise the name runs to the next "%" or white space,
  // and that byte, whichever it is, goes with it.
  bool ReadVariable(std::string& word) {
    ++at_;
    if (at_ < line_.size() && line_[at_] == '%') {
      word.push_back('%');
      ++at_;
      return true;
    }
    std::string name;
    while (at_ < line_.size() && !IsSpace(line_[at_]) && line_[at_] != '%') {
      name.push_back(UpcaseAscii(line_[at_]));
      ++at_;
    }
    word += lookup_(name);
    if (at_ >= line_.size()) return false;
    ++at_;
    return true;
  }

  std::string_view line_;
  const EnvironmentLookup& lookup_;
  std::size_t at_ = 0;
  bool quoted_ = false;
};

}  // namespace

std::vector<std::string> SplitBinkdWords(std::string_view line, const EnvironmentLookup& lookup) {
  return WordSplitter(line, lookup).Split();
}

}  // namespace vantrope
