// ListLine: a nodelist or pointlist line with the places of its first commas, found in
// one pass, so that the fields the readers and the host extractor look at are cut out
// without scanning the line again for each of them. Fields are views into the line,
// which must outlive the ListLine.
// Checked against ExtractFieldView by list_line_test.cc; measured by
// bench/nodelist_bench.sh.
#ifndef VANTROPE_LISTS_LIST_LINE_H_
#define VANTROPE_LISTS_LIST_LINE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vantrope {

class ListLine {
 public:
  // The commas whose places are kept: enough for every field up to the flags, which run
  // from the seventh comma to the end.
  static constexpr int kIndexedCommas = 7;

  explicit ListLine(std::string_view text);

  std::string_view Text() const { return text_; }
  // ExtractFieldView(text, index, ',', true) for 0 <= index < kIndexedCommas: the bytes
  // after the index-th comma up to the next one, empty when there are fewer commas.
  std::string_view Field(int index) const;
  // ExtractFieldView(text, index, ',', false) for 1 <= index <= kIndexedCommas: everything
  // after the index-th comma, empty when there are fewer commas.
  std::string_view FieldsFrom(int index) const;

 private:
  std::string_view text_;
  int comma_count_ = 0;                   // commas found, at most kIndexedCommas
  std::uint32_t commas_[kIndexedCommas];  // offsets of the commas found
};

}  // namespace vantrope

#endif  // VANTROPE_LISTS_LIST_LINE_H_
