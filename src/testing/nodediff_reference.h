// A plain reference for applying a nodediff, written for clarity, not speed: whole texts in
// memory, lines split one byte at a time, the CRC taken bit by bit. The unit tests and the
// fuzz target compare the streaming applier and the chain with it. Also a ByteSource over bytes in
// memory that hands them out in pieces of a chosen size and can fail from a given offset on.
#ifndef VANTROPE_TESTING_NODEDIFF_REFERENCE_H_
#define VANTROPE_TESTING_NODEDIFF_REFERENCE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/byte_source.h"

namespace vantrope::testing {

// The lines of a text taken whole: a line ends at CR LF, LF or a lone CR, the last one may
// have no line break, and the text ends at its first SUB.
std::vector<std::string> WholeLines(std::string_view text);

// CRC-16/XMODEM, bit by bit.
std::uint16_t PlainCrc16(std::string_view bytes);

// A first line with the CRC of body (the lines after it, each with CR LF) put at its end
// as FidoNet writes it: title + " : " + five digits.
std::string TitleWithCrc(std::string_view title, std::string_view body);

// True, with the new list (every line followed by CR LF) in *result, when diff applies to
// list: every line after the first is a command ("A", "C" or "D" and one or more digits)
// or a line an "A" adds, every "A" has its lines, "C" and "D" take exactly all lines of
// the list, and the new list's first line (its first 255 bytes) ends in a CRC that matches.
bool ReferenceApplyNodediff(std::string_view list, std::string_view diff, std::string* result);

// A candidate for the reference chain, newest first: a diff that cannot be opened when its
// turn comes draws its warning untried; one that cannot be read to its end is passed over
// without a word.
struct ReferenceDiff {
  std::string path;
  std::string text;
  bool cannot_open = false;
  bool cannot_read = false;
};

// The list a chain of nodediffs makes, tried as plainly as it can be: over and over, the
// first candidate not yet tried whose first line is the current list's (byte for byte) is
// tried on the whole current list; one that applies gives the new current list and the
// search starts again. The console lines go to *console. No diff applied: the list itself.
std::string ReferenceNodediffChain(const std::string& list,
                                   const std::vector<ReferenceDiff>& candidates,
                                   std::vector<std::string>* console);

class MemorySource final : public ByteSource {
 public:
  // piece: the most one Read gives (at least 1); fail_from: the offset where reading
  // fails (-1: never); close_fails: Close reports a failure.
  explicit MemorySource(std::string bytes, std::int64_t piece = 1 << 20,
                        std::int64_t fail_from = -1, bool close_fails = false)
      : bytes_(std::move(bytes)), piece_(piece), fail_from_(fail_from), close_fails_(close_fails) {}
  std::int64_t Read(unsigned char* buffer, std::int64_t capacity) override;
  bool Close() override { return !close_fails_; }

 private:
  std::string bytes_;
  std::int64_t piece_;
  std::int64_t fail_from_;
  bool close_fails_;
  std::int64_t position_ = 0;
};

}  // namespace vantrope::testing

#endif  // VANTROPE_TESTING_NODEDIFF_REFERENCE_H_
