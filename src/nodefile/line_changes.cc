#include "nodefile/line_changes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace vantrope {
namespace {

constexpr std::size_t kShownBytes = 255;

// Eight bytes at a time, each word mixed in by a multiplication: node file lines are some
// fifty bytes, and every line of both files is hashed.
std::uint64_t HashOf(std::string_view line) {
  constexpr std::uint64_t kMultiplier = 0xFF51AFD7ED558CCDu;
  std::uint64_t hash = 0x9E3779B97F4A7C15u ^ line.size();
  std::size_t at = 0;
  for (; at + 8 <= line.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, line.data() + at, sizeof word);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 32;
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, line.data() + at, line.size() - at);
  hash = (hash ^ tail) * kMultiplier;
  return hash ^ (hash >> 29);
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

// Calls visit(line) for every line of text until it returns false.
template <typename Visit>
void ForEachLine(std::string_view text, Visit&& visit) {
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    if (feed != std::string_view::npos && !line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (!visit(line) || feed == std::string_view::npos) break;
    text.remove_prefix(feed + 1);
  }
}

}  // namespace

LineChanges CompareLines(std::string_view old_text, const NewLines& new_lines, int limit) {
  // At most one line more than line feeds; the old text is walked again for the listing
  // rather than holding its lines twice.
  const auto feeds = static_cast<std::size_t>(std::count(old_text.begin(), old_text.end(), '\n'));
  DistinctLines distinct(feeds + 1);
  ForEachLine(old_text, [&](std::string_view line) {
    ++distinct[distinct.Add(line)].old_count;
    return true;
  });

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
  if (changes.removed > 0 && wanted > 0) {
    ForEachLine(old_text, [&](std::string_view line) {
      DistinctLines::Distinct& held = distinct[distinct.Find(line)];
      if (++held.seen > held.new_count) Keep(changes.removed_lines, line);
      return changes.removed_lines.size() < wanted;
    });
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
