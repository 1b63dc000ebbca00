#include "nodefile/line_changes.h"

#include <cstddef>

namespace vantrope {
namespace {

constexpr std::size_t kShownBytes = 255;

std::uint64_t HashOf(std::string_view line) {
  // FNV-1a: the lines are short, and a node file is this program's own output.
  std::uint64_t hash = 14695981039346656037u;
  for (const char byte : line) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211u;
  }
  return hash;
}

// The distinct lines of the old file, each with its count there and on the new side.
class DistinctLines {
 public:
  static constexpr std::size_t kAbsent = ~std::size_t{0};

  explicit DistinctLines(std::size_t most_lines) {
    std::size_t capacity = 16;
    while (capacity < 2 * most_lines)
      capacity *= 2;
    slots_.assign(capacity, kAbsent);
  }

  // The line's number among the distinct lines, added when new.
  std::size_t Add(std::string_view line) {
    const std::uint64_t hash = HashOf(line);
    std::size_t slot = SlotOf(line, hash);
    if (slots_[slot] == kAbsent) {
      slots_[slot] = lines_.size();
      lines_.push_back(Distinct{line, hash, 0, 0, 0});
    }
    return slots_[slot];
  }

  // The line's number, or kAbsent when the old file does not hold it.
  std::size_t Find(std::string_view line) const { return slots_[SlotOf(line, HashOf(line))]; }

  struct Distinct {
    std::string_view text;
    std::uint64_t hash;
    std::uint64_t old_count;
    std::uint64_t new_count;
    std::uint64_t seen;  // occurrences met so far in a listing pass
  };
  Distinct& operator[](std::size_t number) { return lines_[number]; }
  std::vector<Distinct>& All() { return lines_; }

 private:
  // The slot that holds the line, or the empty one where it would go (linear probing).
  std::size_t SlotOf(std::string_view line, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = static_cast<std::size_t>(hash) & mask;; slot = (slot + 1) & mask) {
      const std::size_t held = slots_[slot];
      if (held == kAbsent || (lines_[held].hash == hash && lines_[held].text == line)) return slot;
    }
  }

  std::vector<std::size_t> slots_;  // at most half full
  std::vector<Distinct> lines_;
};

void Keep(std::vector<std::string>& shown, std::string_view line) {
  shown.emplace_back(line.substr(0, kShownBytes));
}

}  // namespace

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    if (feed != std::string_view::npos && !line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    lines.push_back(line);
    if (feed == std::string_view::npos) break;
    text.remove_prefix(feed + 1);
  }
  return lines;
}

LineChanges CompareLines(std::string_view old_text, const NewLines& new_lines, int limit) {
  const std::vector<std::string_view> old_lines = SplitLines(old_text);
  DistinctLines distinct(old_lines.size());
  std::vector<std::size_t> old_numbers;
  old_numbers.reserve(old_lines.size());
  for (const std::string_view line : old_lines) {
    const std::size_t number = distinct.Add(line);
    ++distinct[number].old_count;
    old_numbers.push_back(number);
  }

  LineChanges changes;
  new_lines.ForEach([&](std::string_view line) {
    const std::size_t number = distinct.Find(line);
    if (number == DistinctLines::kAbsent) {
      ++changes.added;
    } else {
      ++distinct[number].new_count;
    }
  });
  for (const DistinctLines::Distinct& line : distinct.All()) {
    if (line.old_count > line.new_count) changes.removed += line.old_count - line.new_count;
    if (line.new_count > line.old_count) changes.added += line.new_count - line.old_count;
  }

  const auto wanted = static_cast<std::size_t>(limit < 0 ? 0 : limit);
  // Of a line held fewer times by the new file, its occurrences past that many are removed.
  for (std::size_t i = 0; i < old_lines.size() && changes.removed_lines.size() < wanted; ++i) {
    DistinctLines::Distinct& line = distinct[old_numbers[i]];
    if (++line.seen > line.new_count) Keep(changes.removed_lines, old_lines[i]);
  }
  if (changes.added > 0 && wanted > 0) {
    for (DistinctLines::Distinct& line : distinct.All())
      line.seen = 0;
    new_lines.ForEach([&](std::string_view line) {
      if (changes.added_lines.size() >= wanted) return;
      const std::size_t number = distinct.Find(line);
      if (number == DistinctLines::kAbsent ||
          ++distinct[number].seen > distinct[number].old_count) {
        Keep(changes.added_lines, line);
      }
    });
  }
  return changes;
}

}  // namespace vantrope
