#include "text/wildcard_match.h"

namespace vantrope {

// Greedy matching that remembers only the most recent "*" and where the text resumed for
// it. An earlier "*" never needs another try: whatever it could absorb more, the later
// "*" can absorb as well, so the results equal those of full backtracking while each text
// position is revisited at most once per "*".
bool WildcardMatch(const Str255& text, const Str255& pattern) {
  const int text_length = text.Length();
  const int pattern_length = pattern.Length();
  int t = 0;  // 0-based positions
  int p = 0;
  int star = -1;        // pattern index of the most recent "*", -1 when none was met
  int star_resume = 0;  // text index from which that "*" absorbs one more byte next time
  while (t < text_length) {
    if (p < pattern_length && pattern.Bytes()[p] == '*') {
      star = p++;
      star_resume = t;
    } else if (p < pattern_length &&
               (pattern.Bytes()[p] == '?' || pattern.Bytes()[p] == text.Bytes()[t])) {
      ++p;
      ++t;
    } else if (star >= 0) {
      p = star + 1;
      t = ++star_resume;
    } else {
      return false;
    }
  }
  while (p < pattern_length && pattern.Bytes()[p] == '*')
    ++p;
  return p == pattern_length;
}

}  // namespace vantrope
