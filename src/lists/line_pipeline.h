// HandleLines: the lines of a list after its first, each parsed and applied by the
// reader's LineHandler. A long list is read from some way in as raw chunks of whole lines
// (io/line_chunks.h), which threads split, parse and take the line CRC of, while the
// calling thread reads on and applies the parsed chunks in list order; so what is offered,
// and when, and the CRC are the same as on one thread.
// Checked against a run on one thread by line_pipeline_test.cc, also under ThreadSanitizer
// (the tsan preset), and by fuzz/list_fuzz_run.cc (every list reader fuzz target);
// measured by bench/targets_bench.sh, whose runs with VANTROPE_THREADS set parse on threads.
#ifndef VANTROPE_LISTS_LINE_PIPELINE_H_
#define VANTROPE_LISTS_LINE_PIPELINE_H_

#include <cstdint>

#include "io/line_reader.h"
#include "lists/list_frame.h"

namespace vantrope {

// Reads list to its end, its lines spread over threads as plan says. The number of lines
// for which Apply returned true.
std::int32_t HandleLines(LineReader& list, LineHandler& handler, const ParsingPlan& plan);

}  // namespace vantrope

#endif  // VANTROPE_LISTS_LINE_PIPELINE_H_
