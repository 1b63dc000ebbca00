/*
 * Applies nodelist differences in a plain way, on vectors of whole lines, to give results that
 * tests can compare with. ReferenceNodediffChain picks a difference whose first line equals the
 * first line of the current list, and ReferenceApplyNodediff carries out its commands and accepts
 * the outcome only if the CRC in the new first line fits the rest. Texts are cut by WholeLines
 * first, so the kind of line ending does not matter, and a new list is written with CR LF.
 * MemorySource stands apart: it serves bytes in small pieces and can fail at a chosen offset.
 */
#include "testing/nodediff_reference.h"

#include <cstdio>
#include <cstring>

namespace vantrope::testing {

std::vector<std::string> WholeLines(std::string_view text) {
  // The text ends at the first 0x1A byte; whatever follows is ignored.
  const std::size_t sub = text.find('\x1a');
  if (sub != std::string_view::npos) text = text.substr(0, sub);
  std::vector<std::string> lines;
  std::string line;
  std::size_t i = 0;
  while (i < text.size()) {
    const char byte = text[i++];
    if (byte == '\n' || byte == '\r') {
      // CR LF counts as one line end, while LF CR counts as two: "a\n\rb" gives "a", "" and "b".
      if (byte == '\r' && i < text.size() && text[i] == '\n') ++i;
      lines.push_back(line);
      line.clear();
    } else {
      line += byte;
    }
  }
  // A last line without a line end is kept, but a text ending in one adds no empty line.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::uint16_t PlainCrc16(std::string_view bytes) {
  std::uint16_t crc = 0;
  for (const char c : bytes) {
    // Each byte enters at the top and is shifted out bit by bit, starting from 0. The single byte
    // 1 gives 0x0100, after seven shifts 0x8000, and the eighth leaves 0x1021. An empty text gives
    // 0.
    crc ^= static_cast<std::uint16_t>(static_cast<unsigned char>(c) << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

std::string TitleWithCrc(std::string_view title, std::string_view body) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%05u", static_cast<unsigned>(PlainCrc16(body)));
  return std::string(title) + " : " + digits;
}

namespace {

// The CRC a first line carries: it begins with ";" and the text after its last ":",
// without blanks at both ends, is five digits worth at most 65535.
bool CarriedCrc(std::string line, std::uint16_t* crc) {
  // Only the first 255 bytes count, so digits beyond them are not seen.
  if (line.size() > 255) line.resize(255);
  if (line.empty() || line[0] != ';') return false;
  const std::size_t colon = line.rfind(':');
  if (colon == std::string::npos) return false;
  std::string digits = line.substr(colon + 1);
  while (!digits.empty() && digits.front() == ' ')
    digits.erase(0, 1);
  while (!digits.empty() && digits.back() == ' ')
    digits.pop_back();
  // Leading zeros are required: "; x : 04129" carries 4129, while "4129" is refused.
  if (digits.size() != 5) return false;
  unsigned value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 65535) return false;
  *crc = static_cast<std::uint16_t>(value);
  return true;
}

// A command line: its letter and count, the count capped at the lines any text here has.
bool ParseCommand(const std::string& line, char* letter, std::uint64_t* count) {
  if (line.size() < 2 || (line[0] != 'A' && line[0] != 'C' && line[0] != 'D')) return false;
  *letter = line[0];
  *count = 0;
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
    // Once the count reaches 2^40 further digits are checked but not added, so it cannot overflow
    // and still exceeds the lines left.
    if (*count < (std::uint64_t{1} << 40))
      *count = *count * 10 + static_cast<std::uint64_t>(line[i] - '0');
  }
  return true;
}

}  // namespace

bool ReferenceApplyNodediff(std::string_view list, std::string_view diff, std::string* result) {
  const std::vector<std::string> old_lines = WholeLines(list);
  const std::vector<std::string> diff_lines = WholeLines(diff);
  if (diff_lines.empty()) return false;
  std::vector<std::string> new_lines;
  std::size_t old_at = 0;
  for (std::size_t at = 1; at < diff_lines.size();) {
    char letter = 0;
    std::uint64_t count = 0;
    if (!ParseCommand(diff_lines[at++], &letter, &count)) return false;
    if (letter == 'A') {
      // at is already past the command, so this is the number of lines left. Comparing with the
      // remainder avoids adding a huge count to at.
      if (count > diff_lines.size() - at) return false;
      new_lines.insert(new_lines.end(), diff_lines.begin() + static_cast<std::ptrdiff_t>(at),
                       diff_lines.begin() + static_cast<std::ptrdiff_t>(at + count));
      at += count;
    } else {
      if (count > old_lines.size() - old_at) return false;
      if (letter == 'C') {
        new_lines.insert(new_lines.end(), old_lines.begin() + static_cast<std::ptrdiff_t>(old_at),
                         old_lines.begin() + static_cast<std::ptrdiff_t>(old_at + count));
      }
      // C and D both use up old lines; D just does not copy them.
      old_at += count;
    }
  }
  // Every old line must be copied or deleted: for five lines, "C3" and "D2" fit, but "C3" alone is
  // refused.
  if (old_at != old_lines.size() || new_lines.empty()) return false;
  std::string body;
  for (std::size_t i = 1; i < new_lines.size(); ++i)
    body += new_lines[i] + "\r\n";
  // The CRC covers the lines after the first, each with CR LF. The result is written only once it
  // matches.
  std::uint16_t carried = 0;
  if (!CarriedCrc(new_lines[0], &carried) || carried != PlainCrc16(body)) return false;
  *result = new_lines[0] + "\r\n" + body;
  return true;
}

std::int64_t MemorySource::Read(unsigned char* buffer, std::int64_t capacity) {
  const auto size = static_cast<std::int64_t>(bytes_.size());
  if (fail_from_ >= 0 && position_ >= fail_from_) return -1;
  std::int64_t count = size - position_;
  if (count > capacity) count = capacity;
  if (count > piece_) count = piece_;
  // Shortens the read to stop at the failure: with fail_from_ 10 and pieces of 4, reads give 4, 4,
  // 2 and then -1.
  if (fail_from_ >= 0 && position_ + count > fail_from_) count = fail_from_ - position_;
  if (count <= 0) return 0;
  std::memcpy(buffer, bytes_.data() + position_, static_cast<std::size_t>(count));
  position_ += count;
  return count;
}

std::string ReferenceNodediffChain(const std::string& list,
                                   const std::vector<ReferenceDiff>& candidates,
                                   std::vector<std::string>* console) {
  std::string current = list;
  std::vector<bool> tried(candidates.size(), false);
  // Each applied difference changes the first line, so the search starts again from the first
  // candidate. It ends when a pass applies nothing.
  for (bool applied = true; applied;) {
    applied = false;
    const std::vector<std::string> current_lines = WholeLines(current);
    if (current_lines.empty()) break;
    for (std::size_t i = 0; i < candidates.size() && !applied; ++i) {
      const std::vector<std::string> diff_lines = WholeLines(candidates[i].text);
      if (tried[i] || diff_lines.empty() || diff_lines[0] != current_lines[0]) continue;
      // Marked before the attempt, so a candidate is tried at most once even if it fails, and the
      // loop must end.
      tried[i] = true;
      const std::string quoted = "\"" + candidates[i].path + "\"";
      if (candidates[i].cannot_open) {
        console->push_back("? cannot apply nodediff: " + quoted);
        continue;
      }
      // An unreadable difference is passed over without a console line, unlike one that cannot be
      // opened.
      if (candidates[i].cannot_read) continue;
      std::string result;
      if (!ReferenceApplyNodediff(current, candidates[i].text, &result)) {
        console->push_back("? cannot apply nodediff: " + quoted);
        continue;
      }
      console->push_back("* applying nodediff : " + quoted);
      current = result;
      applied = true;
    }
  }
  return current;
}

}  // namespace vantrope::testing
