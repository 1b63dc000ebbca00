/*
 * Makes the new list in two passes. Compose turns one diff's commands and the runs made so far
 * into new runs, diff after diff, until the runs point straight into the list and the diffs.
 * ChainText then walks those runs over fresh readings of the same files, taking each text forward,
 * and checks the CRC at the end.
 */
#include "nodediff/chain_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#include "io/carried_crc.h"
#include "io/crc16.h"
#include "io/whole_line_reader.h"
#include "nodediff/diff_commands.h"
#include "nodediff/line_fingerprint.h"
#include "nodediff/line_input.h"

namespace vantrope {
namespace {

// Stands in for the list's length, unknown until it is read: a list too short for its run shows up
// in ChainText::Read, not in Compose.
constexpr std::uint64_t kAll = std::numeric_limits<std::uint64_t>::max();

// Lines of one text, in a row: text 0 is the list, text i the ith diff, its lines counted
// from its first line, 0.
struct Run {
  std::size_t text;
  std::uint64_t first;
  std::uint64_t count;
};

// Appends a run, joined to the one before where it goes on from it.
void Append(std::vector<Run>& runs, const Run& run) {
  if (run.count == 0) return;
  // "C5" then "C3" give the one run {0, 0, 8}; "C5", "D2", "C3" leave {0, 0, 5} and {0, 7, 3}.
  if (!runs.empty() && runs.back().text == run.text &&
      runs.back().first + runs.back().count == run.first) {
    runs.back().count += run.count;
  } else {
    runs.push_back(run);
  }
}

// The runs of the list diff number text makes of the list old holds. False when its
// commands cannot be read, or take more lines than there are.
bool Compose(ByteSource& diff_text, std::size_t text, const std::vector<Run>& old,
             std::vector<Run>* made) {
  ReaderLines diff(diff_text);
  if (!diff.BeginLine()) return false;
  diff.SkipLine();
  std::uint64_t line = 1;
  std::size_t at = 0;       // the run of old being taken
  std::uint64_t taken = 0;  // lines of it taken
  while (diff.BeginLine()) {
    unsigned char letter = 0;
    std::uint64_t count = 0;
    if (!ReadDiffCommand(diff, &letter, &count)) return false;
    ++line;
    if (letter == 'A') {
      for (std::uint64_t added = 0; added < count; ++added) {
        if (!diff.BeginLine()) return false;
        diff.SkipLine();
      }
      Append(*made, {text, line, count});
      line += count;
      continue;
    }
    while (count > 0) {
      if (at == old.size()) return false;
      // One command may span several runs: of {0, 0, 5} and {1, 2, 2}, "C6" takes five lines of
      // the list and one of diff 1. "D" moves on the same way but appends nothing.
      const std::uint64_t take = std::min(count, old[at].count - taken);
      if (letter == 'C') Append(*made, {old[at].text, old[at].first + taken, take});
      count -= take;
      taken += take;
      if (taken == old[at].count) {
        ++at;
        taken = 0;
      }
    }
  }
  return !diff.Failed();
}

class ChainText final : public ByteSource {
 public:
  ChainText(std::vector<std::unique_ptr<ByteSource>> sources, std::vector<Run> runs)
      : sources_(std::move(sources)), runs_(std::move(runs)) {
    for (const std::unique_ptr<ByteSource>& source : sources_)
      texts_.push_back({std::make_unique<WholeLineReader>(*source), 0});
  }

  std::int64_t Read(unsigned char* buffer, std::int64_t capacity) override {
    unsigned char* out = buffer;
    unsigned char* const out_end = buffer + capacity;
    // The CRC starts after the first line's break, so this moves past that break, or up to out
    // while the first line is still unfinished.
    unsigned char* crc_from = buffer;
    while (out < out_end && !broken_) {
      // A line break may be split between two calls: with 2 left byte 13 is due, with 1 left byte
      // 10.
      if (line_break_left_ > 0) {
        *out++ = kLineBreak[2 - line_break_left_];
        if (--line_break_left_ == 0 && !first_line_done_) {
          first_line_done_ = true;
          crc_from = out;
        }
        continue;
      }
      if (in_line_) {
        bool line_ended = false;
        const std::string_view piece = texts_[runs_[run_].text].lines->ReadPiece(
            static_cast<std::size_t>(out_end - out), &line_ended);
        if (!piece.empty()) std::memcpy(out, piece.data(), piece.size());
        out += piece.size();
        if (!first_line_done_) first_line_.Add(piece);
        if (line_ended) {
          in_line_ = false;
          line_break_left_ = 2;
        }
        continue;
      }
      if (!BeginLine()) break;
    }
    if (!first_line_done_) crc_from = out;
    crc_ = UpdateCrc16(crc_, crc_from, static_cast<std::size_t>(out - crc_from));
    // Bytes made before a failure go out first; the next call makes none and gives -1.
    if (out > buffer) return out - buffer;
    if (broken_) return -1;
    std::uint16_t carried = 0;
    return ReadCarriedCrc(first_line_.Head().View(), &carried) && carried == crc_ ? 0 : -1;
  }

  bool Close() override {
    bool closed = true;
    // Close stands before closed in the condition, so that one failure does not keep the remaining
    // sources from being closed.
    for (const std::unique_ptr<ByteSource>& source : sources_)
      closed = source->Close() && closed;
    return closed;
  }

 private:
  static constexpr unsigned char kLineBreak[2] = {13, 10};

  struct Text {
    std::unique_ptr<WholeLineReader> lines;
    std::uint64_t next_line;  // the number of the line BeginLine moves to
  };

  // Moves to the next line of the new list; false at its end or where it breaks.
  bool BeginLine() {
    while (run_ < runs_.size() && line_in_run_ == runs_[run_].count) {
      ++run_;
      line_in_run_ = 0;
    }
    if (run_ == runs_.size()) return false;
    const Run& run = runs_[run_];
    Text& text = texts_[run.text];
    const std::uint64_t wanted = run.first + line_in_run_;
    // Passes over deleted lines and, in a diff, its command lines. Compose takes the old runs in
    // order, so the wanted line never lies behind in its text.
    for (; text.next_line < wanted; ++text.next_line) {
      if (!text.lines->BeginLine()) return Break();
      text.lines->SkipLine();
    }
    if (text.next_line != wanted || !text.lines->BeginLine()) return Break();
    ++text.next_line;
    ++line_in_run_;
    in_line_ = true;
    return true;
  }

  bool Break() {
    broken_ = true;
    return false;
  }

  std::vector<std::unique_ptr<ByteSource>> sources_;
  std::vector<Text> texts_;
  std::vector<Run> runs_;
  std::size_t run_ = 0;
  std::uint64_t line_in_run_ = 0;
  bool in_line_ = false;
  int line_break_left_ = 0;
  bool first_line_done_ = false;
  LineFingerprint first_line_;
  std::uint16_t crc_ = 0;
  bool broken_ = false;
};

}  // namespace

std::unique_ptr<ByteSource> ReadChainText(const ListFile& list,
                                          const std::vector<const ListFile*>& diffs) {
  std::vector<Run> runs = {{0, 0, kAll}};
  for (std::size_t at = 0; at < diffs.size(); ++at) {
    std::vector<Run> made;
    if (!Compose(*diffs[at]->Read(), at + 1, runs, &made)) return nullptr;
    runs = std::move(made);
  }
  // Compose has used up its own readings, so each file is read anew. The order must match
  // Run::text: the list at 0, diff i at i.
  std::vector<std::unique_ptr<ByteSource>> sources;
  sources.push_back(list.Read());
  for (const ListFile* diff : diffs)
    sources.push_back(diff->Read());
  return std::make_unique<ChainText>(std::move(sources), std::move(runs));
}

}  // namespace vantrope
