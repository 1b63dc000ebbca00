// LineInput: lines taken whole, a piece at a time, from a text (ReaderLines, over a
// ByteSource by the line rules of WholeLineReader) or from a list being made (a nodediff's
// result read by the next diff of a chain, whose lines need no second search for their
// ends).
#ifndef VANTROPE_NODEDIFF_LINE_INPUT_H_
#define VANTROPE_NODEDIFF_LINE_INPUT_H_

#include <cstddef>
#include <string_view>

#include "io/byte_source.h"
#include "io/whole_line_reader.h"

namespace vantrope {

class LineInput {
 public:
  virtual ~LineInput() = default;
  // As WholeLineReader's: the start of the next line; its next bytes; a failure to read.
  virtual bool BeginLine() = 0;
  virtual std::string_view ReadPiece(std::size_t most, bool* line_ended) = 0;
  virtual bool Failed() const = 0;

  void SkipLine() {
    bool line_ended = false;
    while (!line_ended)
      ReadPiece(static_cast<std::size_t>(WholeLineReader::kBufferSize), &line_ended);
  }
  void SkipRest() {
    while (BeginLine())
      SkipLine();
  }
};

class ReaderLines final : public LineInput {
 public:
  // Reads source, which stays the caller's.
  explicit ReaderLines(ByteSource& source) : reader_(source) {}
  bool BeginLine() override { return reader_.BeginLine(); }
  std::string_view ReadPiece(std::size_t most, bool* line_ended) override {
    return reader_.ReadPiece(most, line_ended);
  }
  bool Failed() const override { return reader_.Failed(); }

 private:
  WholeLineReader reader_;
};

}  // namespace vantrope

#endif  // VANTROPE_NODEDIFF_LINE_INPUT_H_
