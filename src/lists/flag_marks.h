// FlagMarks: the places in a list line's flags that the host extractor and the further
// hosts look at, found in one pass: the first mention of "IBN" (anywhere, also inside
// another flag or a value), the first "IBN:", "INA:" and "IP:", and whether "IBN" or
// "INA:" occurs more than once. Each of those begins with an "I", so the pass looks at the
// bytes after each "I" of the flags and at no other. MayMentionIbn tells the lines that
// cannot have a mention before their fields are cut.
// Checked against plain searches by flag_marks_test.cc.
#ifndef VANTROPE_LISTS_FLAG_MARKS_H_
#define VANTROPE_LISTS_FLAG_MARKS_H_

#include <cstddef>
#include <string_view>

namespace vantrope {

// False when text (a whole list line) holds no "IBN": then its flags mention none either,
// and the line gives no host, so that its fields need not be looked at. True otherwise.
// The search runs from the end, where the flags are: a line that has one finds it at once.
bool MayMentionIbn(std::string_view text);

class FlagMarks {
 public:
  static constexpr std::size_t kAbsent = std::string_view::npos;

  // flags must outlive the marks.
  explicit FlagMarks(std::string_view flags);

  std::string_view Flags() const { return flags_; }
  // Offsets into the flags of the first occurrence of each text, or kAbsent.
  std::size_t FirstIbnMention() const { return ibn_mention_; }
  std::size_t FirstIbnFlag() const { return ibn_flag_; }
  std::size_t FirstInaFlag() const { return ina_flag_; }
  std::size_t FirstIpFlag() const { return ip_flag_; }
  // With at most one "IBN" and one "INA:" a node has no host beyond its first.
  bool MayHaveFurtherHosts() const { return repeated_; }

 private:
  void NoteI(std::size_t at);

  std::string_view flags_;
  std::size_t ibn_mention_ = kAbsent;
  std::size_t ibn_flag_ = kAbsent;
  std::size_t ina_flag_ = kAbsent;
  std::size_t ip_flag_ = kAbsent;
  bool repeated_ = false;
};

}  // namespace vantrope

#endif  // VANTROPE_LISTS_FLAG_MARKS_H_
