// WholeLineReader: the lines of a ByteSource taken whole, however long, a piece at a time,
// for work that must see every byte of every line (applying a nodediff). A line ends at
// CR LF, LF or a lone CR, and the last line may have none; the text ends at the first SUB
// byte or at the end of the source. A text without any byte before that has no line. Only
// one buffer of the source is held, never a whole line.
#ifndef VANTROPE_IO_WHOLE_LINE_READER_H_
#define VANTROPE_IO_WHOLE_LINE_READER_H_

#include <cstddef>
#include <memory>
#include <string_view>

#include "io/byte_source.h"

namespace vantrope {

class WholeLineReader {
 public:
  static constexpr long kBufferSize = 64 * 1024;

  // Reads source, which stays the caller's.
  explicit WholeLineReader(ByteSource& source);
  WholeLineReader(const WholeLineReader&) = delete;
  WholeLineReader& operator=(const WholeLineReader&) = delete;

  // Moves to the start of the next line (skipping what is left of the current one): false
  // when the text has no further line.
  bool BeginLine();
  // The next bytes of the current line, at most most of them (most > 0), as a view valid
  // until the next call; *line_ended tells whether the line (and its line break) ended
  // with them. Empty with *line_ended true when nothing is left of the line.
  std::string_view ReadPiece(std::size_t most, bool* line_ended);
  // Skips what is left of the current line.
  void SkipLine();
  // Reads to the end of the text, so that a failure on the way shows.
  void SkipRest();
  // True once a read of the source failed; the text then ended there.
  bool Failed() const { return failed_; }

 private:
  bool Fill();  // false at the end of the source or after a failure

  ByteSource& source_;
  std::unique_ptr<unsigned char[]> buffer_;
  long start_ = 0;
  long end_ = 0;
  bool source_done_ = false;
  bool text_ended_ = false;
  bool in_line_ = false;
  bool after_carriage_return_ = false;  // a CR ended the last line: an LF next belongs to it
  bool failed_ = false;
};

}  // namespace vantrope

#endif  // VANTROPE_IO_WHOLE_LINE_READER_H_
