// LineChanges: which lines a new node file adds to the old one and which it removes,
// lines compared whole and counted with their repeats, in time and memory linear in the
// two files: the old file's text is held once, with a hash table of its distinct lines;
// the new lines are visited (at most twice) and never held.
#ifndef VANTROPE_NODEFILE_LINE_CHANGES_H_
#define VANTROPE_NODEFILE_LINE_CHANGES_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrope {

// Where the new lines come from: ForEach calls visit for every line, in order, each time.
class NewLines {
 public:
  virtual ~NewLines() = default;
  virtual void ForEach(const std::function<void(std::string_view line)>& visit) const = 0;
};

struct LineChanges {
  std::uint64_t added = 0;    // lines the new file holds more often than the old
  std::uint64_t removed = 0;  // lines the old file holds more often than the new
  // The first of them (at most the limit given), the removed ones in the old file's order,
  // the added ones in the new file's, each cut to its first 255 bytes.
  std::vector<std::string> removed_lines;
  std::vector<std::string> added_lines;
};

// Compares the lines of old_text (what stands before each LF, without one CR right before
// it, and a last piece without LF when it is not empty) with the new lines. Of a line held more
// often by one side, the last ones there are the removed or added ones. Lists at most limit lines
// of each kind.
LineChanges CompareLines(std::string_view old_text, const NewLines& new_lines, int limit);

}  // namespace vantrope

#endif  // VANTROPE_NODEFILE_LINE_CHANGES_H_
