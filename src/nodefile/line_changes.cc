#include "nodefile/line_changes.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace vantrope {
namespace {

constexpr std::size_t kComparedBytes = 255;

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

// An array of trivially copyable values in a block of malloc, grown by doubling.
template <typename T>
class GrowingArray {
 public:
  GrowingArray() = default;
  ~GrowingArray() { std::free(items_); }
  GrowingArray(const GrowingArray&) = delete;
  GrowingArray& operator=(const GrowingArray&) = delete;

  // Room for count more; false when the memory cannot be had.
  bool MakeRoom(std::size_t count) {
    if (size_ + count <= capacity_) return true;
    std::size_t capacity = capacity_ == 0 ? 256 : capacity_;
    while (capacity < size_ + count)
      capacity *= 2;
    void* const grown = std::realloc(items_, capacity * sizeof(T));
    if (grown == nullptr) return false;
    items_ = static_cast<T*>(grown);
    capacity_ = capacity;
    return true;
  }
  // Room must have been made.
  void Append(const T* items, std::size_t count) {
    if (count == 0) return;
    std::memcpy(items_ + size_, items, count * sizeof(T));
    size_ += count;
  }
  T* Data() { return items_; }
  const T* Data() const { return items_; }
  std::size_t Size() const { return size_; }
  void Swap(GrowingArray& other) {
    std::swap(items_, other.items_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }
  T& operator[](std::size_t index) { return items_[index]; }
  const T& operator[](std::size_t index) const { return items_[index]; }

 private:
  T* items_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// The distinct lines of the new file, each with its count there and in the old file.
class DistinctLines {
 public:
  static constexpr std::size_t kAbsent = ~std::size_t{0};

  struct Distinct {
    std::uint64_t hash;
    std::size_t text_at;  // in the block of texts
    std::uint64_t old_count;
    std::uint32_t new_count;
    std::uint32_t seen;  // occurrences met so far in the listing pass
    std::uint8_t length;
  };

  // Counts one more occurrence of a line of the new file; false when the memory cannot be
  // had.
  bool Add(std::string_view line) {
    if (lines_.Size() * 2 >= slots_.Size() && !Rehash()) return false;
    const std::uint64_t hash = HashOf(line);
    const std::size_t slot = SlotOf(line, hash);
    std::size_t& held = slots_[slot];
    if (held == kAbsent) {
      if (!texts_.MakeRoom(line.size()) || !lines_.MakeRoom(1)) return false;
      const Distinct distinct{hash, texts_.Size(), 0, 0, 0, static_cast<std::uint8_t>(line.size())};
      texts_.Append(line.data(), line.size());
      held = lines_.Size();
      lines_.Append(&distinct, 1);
    }
    ++lines_[held].new_count;
    return true;
  }

  // The line's entry, or null when the new file does not hold it.
  Distinct* Find(std::string_view line) {
    if (slots_.Size() == 0) return nullptr;
    const std::size_t held = slots_[SlotOf(line, HashOf(line))];
    return held == kAbsent ? nullptr : &lines_[held];
  }

  // In the order the new file first holds them.
  Distinct* begin() { return lines_.Data(); }
  Distinct* end() { return lines_.Data() + lines_.Size(); }

  std::string_view TextOf(const Distinct& distinct) const {
    return {texts_.Data() + distinct.text_at, distinct.length};
  }

 private:
  // The slot that holds the line, or the empty one where it would go (linear probing).
  std::size_t SlotOf(std::string_view line, std::uint64_t hash) const {
    const std::size_t mask = slots_.Size() - 1;
    for (std::size_t slot = static_cast<std::size_t>(hash) & mask;; slot = (slot + 1) & mask) {
      const std::size_t held = slots_[slot];
      if (held == kAbsent || (lines_[held].hash == hash && TextOf(lines_[held]) == line)) {
        return slot;
      }
    }
  }

  // Twice the slots, every line put in again.
  bool Rehash() {
    GrowingArray<std::size_t> slots;
    const std::size_t count = slots_.Size() == 0 ? 1024 : 2 * slots_.Size();
    if (count <= slots_.Size() || !slots.MakeRoom(count)) return false;
    for (std::size_t i = 0; i < count; ++i)
      slots.Append(&kAbsent, 1);
    const std::size_t mask = slots.Size() - 1;
    for (std::size_t number = 0; number < lines_.Size(); ++number) {
      std::size_t slot = static_cast<std::size_t>(lines_[number].hash) & mask;
      while (slots[slot] != kAbsent)
        slot = (slot + 1) & mask;
      slots[slot] = number;
    }
    slots_.Swap(slots);
    return true;
  }

  GrowingArray<std::size_t> slots_;  // at most half full
  GrowingArray<Distinct> lines_;
  GrowingArray<char> texts_;
};

// The old text's lines, each by its first 255 bytes, as they stream past.
class OldLines {
 public:
  static constexpr std::int64_t kBlock = 1 << 20;  // large reads go fastest through a huge file

  OldLines() : block_(static_cast<char*>(std::malloc(kBlock))) {}
  ~OldLines() { std::free(block_); }
  OldLines(const OldLines&) = delete;
  OldLines& operator=(const OldLines&) = delete;

  bool HasMemory() const { return block_ != nullptr; }

  // Calls visit for every line; false when a read fails.
  template <typename Visit>
  bool ForEach(ByteSource& source, Visit&& visit) {
    for (;;) {
      const std::int64_t got = source.Read(reinterpret_cast<unsigned char*>(block_), kBlock);
      if (got < 0) return false;
      if (got == 0) break;
      const char* at = block_;
      const char* const end = block_ + got;
      while (at < end) {
        const void* const feed = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
        const char* const stop = feed == nullptr ? end : static_cast<const char*>(feed);
        Take(at, stop);
        at = stop;
        if (feed != nullptr) {
          EndLine(visit);
          ++line_feeds_;
          ++at;
        }
      }
    }
    if (length_ > 0) EndLine(visit);
    return true;
  }
  // The LF bytes read so far.
  std::uint64_t LineFeeds() const { return line_feeds_; }

 private:
  // The bytes from at to stop belong to the current line: its first 256 are kept, the one
  // past 255 only to tell a CR before the LF.
  void Take(const char* at, const char* stop) {
    if (at == stop) return;
    const auto count = static_cast<std::uint64_t>(stop - at);
    if (length_ < sizeof head_) {
      const std::uint64_t room = sizeof head_ - length_;
      std::memcpy(head_ + length_, at, static_cast<std::size_t>(count < room ? count : room));
    }
    length_ += count;
    last_ = stop[-1];
  }

  template <typename Visit>
  void EndLine(Visit&& visit) {
    std::uint64_t length = length_;
    if (length > 0 && last_ == '\r') --length;
    visit(std::string_view(
        head_, static_cast<std::size_t>(length < kComparedBytes ? length : kComparedBytes)));
    length_ = 0;
  }

  char* const block_;
  char head_[kComparedBytes + 1];
  std::uint64_t length_ = 0;  // of the current line so far
  char last_ = 0;             // its last byte so far
  std::uint64_t line_feeds_ = 0;
};

}  // namespace

ShownLines::~ShownLines() {
  std::free(bytes_);
  std::free(lengths_);
}

bool ShownLines::Reserve(std::size_t most) {
  if (most == 0) return true;
  bytes_ = static_cast<char*>(std::malloc(most * kLineBytes));
  lengths_ = static_cast<unsigned char*>(std::malloc(most));
  most_ = bytes_ != nullptr && lengths_ != nullptr ? most : 0;
  return most_ == most;
}

bool ShownLines::Keep(std::string_view line) {
  if (count_ >= most_) return false;
  const std::size_t length = line.size() < kLineBytes ? line.size() : kLineBytes;
  std::memcpy(bytes_ + count_ * kLineBytes, line.data(), length);
  lengths_[count_] = static_cast<unsigned char>(length);
  ++count_;
  return true;
}

bool CompareLines(ByteSource& old_text, const NewLines& new_lines, int limit,
                  LineChanges* changes) {
  const auto wanted = static_cast<std::size_t>(limit < 0 ? 0 : limit);
  if (!changes->removed_lines.Reserve(wanted) || !changes->added_lines.Reserve(wanted)) {
    return false;
  }
  DistinctLines distinct;
  bool has_memory = true;
  new_lines.ForEach([&](std::string_view line) {
    if (has_memory) has_memory = distinct.Add(line.substr(0, kComparedBytes));
  });
  OldLines old_lines;
  if (!has_memory || !old_lines.HasMemory()) return false;

  // Of a line the new file holds fewer times, the occurrences past that many are removed.
  const bool read_whole = old_lines.ForEach(old_text, [&](std::string_view line) {
    DistinctLines::Distinct* const held = distinct.Find(line);
    if (held != nullptr && ++held->old_count <= held->new_count) return;
    ++changes->removed;
    changes->removed_lines.Keep(line);
  });
  changes->old_line_feeds = read_whole ? old_lines.LineFeeds() : 0;
  if (!read_whole) {
    // An old file that cannot be read to its end counts as empty.
    changes->removed = 0;
    changes->removed_lines.Clear();
    for (DistinctLines::Distinct& line : distinct)
      line.old_count = 0;
  }

  // When no added line is held twice by the new file (node lines differ in their address),
  // the table lists the added ones in the new file's order, and no line is made again.
  bool each_added_once = true;
  for (const DistinctLines::Distinct& line : distinct) {
    if (line.new_count <= line.old_count) continue;
    changes->added += line.new_count - line.old_count;
    each_added_once &= line.new_count == 1;
  }
  if (changes->added == 0 || wanted == 0) return true;
  if (each_added_once) {
    for (const DistinctLines::Distinct& line : distinct) {
      if (changes->added_lines.Count() >= wanted) break;
      if (line.new_count > line.old_count) changes->added_lines.Keep(distinct.TextOf(line));
    }
  } else {
    new_lines.ForEach([&](std::string_view line) {
      if (changes->added_lines.Count() >= wanted) return;
      DistinctLines::Distinct* const held = distinct.Find(line.substr(0, kComparedBytes));
      if (++held->seen > held->old_count) changes->added_lines.Keep(line);
    });
  }
  return true;
}

}  // namespace vantrope
