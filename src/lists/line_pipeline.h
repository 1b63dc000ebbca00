// The one path every list's lines take: the rest of the list after its first line is cut
// into chunks of whole lines (io/line_chunks.h), each chunk split, parsed and prepared into
// a batch of offers by the reader's rules (line_handler.h), its share of the line CRC taken
// with it, and the batches applied in list order. Threads only decide who prepares a
// batch: with one, the calling thread does all of it in turn; so what is offered, and
// when, and the CRC are the same on any number.
// Checked on one thread and on many, with chunks cut at every kind of line, by
// line_pipeline_test.cc and list_readers_test.cc, also under ThreadSanitizer (the tsan
// preset), and by fuzz/list_fuzz_run.cc.
#ifndef VANTROPE_LISTS_LINE_PIPELINE_H_
#define VANTROPE_LISTS_LINE_PIPELINE_H_

#include <cstdint>
#include <string_view>

#include "io/line_reader.h"
#include "lists/line_handler.h"

namespace vantrope {

// One line by itself (a list's first, read before the rest), prepared and applied as a
// batch of its own: the number of offers it made.
std::int32_t HandleLine(std::string_view line, bool line_cut, LineHandler& handler);

struct HandledLines {
  std::int32_t offers = 0;
  // With take_crc, the line CRC (io/line_chunks.h) of every line read; else 0.
  std::uint16_t crc = 0;
};

// Reads list to its end, as plan says.
HandledLines HandleLines(LineReader& list, LineHandler& handler, const ParsingPlan& plan,
                         bool take_crc);

}  // namespace vantrope

#endif  // VANTROPE_LISTS_LINE_PIPELINE_H_
