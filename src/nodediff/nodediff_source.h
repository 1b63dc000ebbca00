// NodediffSource: the list a nodediff (FTS-5000) makes of an older list, made as it is
// read, as a ByteSource. The diff's first line is a copy of the old list's first line;
// each later line is a command, "A" n (add the n lines that follow it), "C" n (copy the
// next n lines of the old list) or "D" n (skip them), n being one or more digits and
// nothing else. The diff applies when every command is well formed, every "A" has its
// lines, "C" and "D" take exactly all the lines of the old list, and the first line of the
// new list carries a CRC that matches it (a result that cannot be checked is not used).
// Lines are taken whole (WholeLineReader); each line of the new list ends in CR LF.
//
// The result is checked only as it is read, so a diff is tried first (ReadToEnd) and read
// for use only once it applies; when it is read for use, bytes already given stay given, and
// whatever breaks later is a read failure.
#ifndef VANTROPE_NODEDIFF_NODEDIFF_SOURCE_H_
#define VANTROPE_NODEDIFF_NODEDIFF_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "io/byte_source.h"
#include "io/whole_line_reader.h"
#include "nodediff/line_fingerprint.h"
#include "nodediff/line_input.h"

namespace vantrope {

class NodediffSource final : public ByteSource, public LineInput {
 public:
  enum class Verdict {
    kApplies,
    kDoesNotApply,
    kDiffUnreadable,  // the diff could not be read to its end
    kListUnreadable,  // the old list could not be read to its end
  };

  NodediffSource(std::unique_ptr<ByteSource> old_list, std::unique_ptr<ByteSource> diff);
  // The old list made by the diff before this one in a chain, taken line by line.
  NodediffSource(std::unique_ptr<NodediffSource> old_list, std::unique_ptr<ByteSource> diff);
  NodediffSource(const NodediffSource&) = delete;
  NodediffSource& operator=(const NodediffSource&) = delete;

  // -1 once the diff turns out not to apply or a read fails; 0 only at the end of a new
  // list that checks.
  std::int64_t Read(unsigned char* buffer, std::int64_t capacity) override;
  // Closes both sources; false when closing either reports a failure (an archive member
  // found damaged past the end of its text, say).
  bool Close() override;

  // The new list's lines, without their line breaks, instead of Read: BeginLine is false
  // at the end of a new list that checks, and where the diff turns out not to apply or a
  // read fails (then Failed).
  bool BeginLine() override;
  std::string_view ReadPiece(std::size_t most, bool* line_ended) override;
  bool Failed() const override { return step_ == Step::kBroken; }

  // Reads the new list to its end, putting it nowhere; when the diff does not apply, reads
  // the diff and the old list on to their ends too, so that a text that cannot be read to
  // its end is told from a diff that does not apply. Instead of Read; then Close.
  void ReadToEnd();
  // After ReadToEnd and Close: whether the diff applied, or which text could not be read to
  // its end (or closed well), the old list's failure first.
  Verdict Outcome() const;
  // The first line of the new list, once it applied.
  const LineFingerprint& NewFirstLine() const { return first_line_; }

 private:
  enum class Step { kFirstLine, kCommand, kAdding, kCopying, kCheck, kEnd, kBroken };

  bool Advance();  // moves on to the next line to put out; false when there is none
  void AddToCrc(const unsigned char* bytes, std::size_t count);
  bool Break();
  void CheckNewList();

  std::unique_ptr<ByteSource> old_source_;
  std::unique_ptr<ByteSource> diff_source_;
  std::unique_ptr<LineInput> old_reader_;  // when the old list is read as a text
  LineInput* old_list_;
  ReaderLines diff_;
  LineInput* from_ = nullptr;  // the text the current line comes from
  Step step_ = Step::kFirstLine;
  std::uint64_t lines_left_ = 0;  // of the current "A" or "C"
  bool in_line_ = false;          // a line of the new list is being put out
  int line_break_left_ = 0;       // bytes of its CR LF still to put out
  bool first_line_done_ = false;  // the new list's first line is out
  LineFingerprint first_line_;
  std::uint16_t crc_ = 0;  // of the new list after its first line
  // The bytes not yet in crc_: lines come a few bytes at a time, and the CRC is taken
  // faster over many together.
  std::unique_ptr<unsigned char[]> crc_pending_;
  std::size_t crc_pending_size_ = 0;
  bool old_closed_ = false;
  bool diff_closed_ = false;
  bool old_close_failed_ = false;
  bool diff_close_failed_ = false;
};

}  // namespace vantrope

#endif  // VANTROPE_NODEDIFF_NODEDIFF_SOURCE_H_
