// LineChanges: which lines a new node file adds to the old one and which it removes,
// lines compared by their first 255 bytes (no node line is longer) and counted with their
// repeats, in memory that grows with the new file alone: its distinct lines are held in a
// hash table, and the old file streams past it once, its lines counted against the table
// and only the first ones to show kept. Every block is taken with malloc, never through
// the run's out-of-memory path: a report that cannot get its memory is no report, and
// the node file is written all the same.
#ifndef VANTROPE_NODEFILE_LINE_CHANGES_H_
#define VANTROPE_NODEFILE_LINE_CHANGES_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "io/byte_source.h"

namespace vantrope {

// Where the new lines come from: ForEach calls visit for every line, in order, each time.
class NewLines {
 public:
  virtual ~NewLines() = default;
  virtual void ForEach(const std::function<void(std::string_view line)>& visit) const = 0;
};

// At most a given number of lines of up to 255 bytes, in one block.
class ShownLines {
 public:
  static constexpr std::size_t kLineBytes = 255;

  ShownLines() = default;
  ~ShownLines();
  ShownLines(const ShownLines&) = delete;
  ShownLines& operator=(const ShownLines&) = delete;

  // Room for most lines; false when the memory cannot be had.
  bool Reserve(std::size_t most);
  // Keeps the line's first 255 bytes, while there is room; false once there is none.
  bool Keep(std::string_view line);
  void Clear() { count_ = 0; }
  std::size_t Count() const { return count_; }
  std::string_view operator[](std::size_t index) const {
    return {bytes_ + index * kLineBytes, lengths_[index]};
  }

 private:
  char* bytes_ = nullptr;
  unsigned char* lengths_ = nullptr;
  std::size_t most_ = 0;
  std::size_t count_ = 0;
};

struct LineChanges {
  std::uint64_t added = 0;    // lines the new file holds more often than the old
  std::uint64_t removed = 0;  // lines the old file holds more often than the new
  // The LF bytes of the old text, 0 when it could not be read to its end: the line count
  // MAXSHRINK weighs, taken in the same read.
  std::uint64_t old_line_feeds = 0;
  // The first of them (at most the limit given), the removed ones in the old file's order,
  // the added ones in the new file's, each cut to its first 255 bytes.
  ShownLines removed_lines;
  ShownLines added_lines;
};

// Compares the lines of the old text (what stands before each LF, without one CR right
// before it, and a last piece without LF when it is not empty) with the new lines, each
// by its first 255 bytes. Of a line held more often by one side, the last ones there are
// the removed or added ones. Lists at most limit lines of each kind. An old text whose
// reading fails counts as empty. False, with *changes incomplete, when the memory for the
// comparison cannot be had.
bool CompareLines(ByteSource& old_text, const NewLines& new_lines, int limit, LineChanges* changes);

}  // namespace vantrope

#endif  // VANTROPE_NODEFILE_LINE_CHANGES_H_
