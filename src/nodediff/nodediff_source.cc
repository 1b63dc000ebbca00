#include "nodediff/nodediff_source.h"

#include <cstring>
#include <limits>
#include <string_view>
#include <utility>

#include "io/carried_crc.h"
#include "io/crc16.h"

namespace vantrope {
namespace {

constexpr unsigned char kLineBreak[2] = {13, 10};
constexpr std::size_t kWholePiece = static_cast<std::size_t>(WholeLineReader::kBufferSize);

}  // namespace

NodediffSource::NodediffSource(std::unique_ptr<ByteSource> old_list,
                               std::unique_ptr<ByteSource> diff)
    : old_source_(std::move(old_list)),
      diff_source_(std::move(diff)),
      old_list_(*old_source_),
      diff_(*diff_source_) {}

bool NodediffSource::Break() {
  step_ = Step::kBroken;
  return false;
}

bool NodediffSource::ReadCommand(unsigned char* letter, std::uint64_t* count) {
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
  *letter = 0;
  *count = 0;
  bool digits = false;
  bool line_ended = false;
  while (!line_ended) {
    const std::string_view piece = diff_.ReadPiece(kWholePiece, &line_ended);
    for (const char c : piece) {
      const auto byte = static_cast<unsigned char>(c);
      if (*letter == 0) {
        if (byte != 'A' && byte != 'C' && byte != 'D') return false;
        *letter = byte;
      } else if (byte >= '0' && byte <= '9') {
        digits = true;
        // A count too large to hold is more than any text has lines: it stays too large.
        const std::uint64_t digit = byte - '0';
        *count = *count > (kMost - digit) / 10 ? kMost : *count * 10 + digit;
      } else {
        return false;
      }
    }
  }
  return digits;
}

bool NodediffSource::Advance() {
  for (;;) {
    if (old_list_.Failed() || diff_.Failed()) return Break();
    switch (step_) {
      case Step::kFirstLine:
        // The copy of the old list's first line, by which the diff was chosen.
        if (!diff_.BeginLine()) return Break();
        diff_.SkipLine();
        step_ = Step::kCommand;
        break;
      case Step::kCommand: {
        if (!diff_.BeginLine()) {
          if (diff_.Failed()) return Break();
          // Every command is done: the old list must have no line left.
          if (old_list_.BeginLine() || old_list_.Failed()) return Break();
          step_ = Step::kCheck;
          return false;
        }
        unsigned char letter = 0;
        std::uint64_t count = 0;
        if (!ReadCommand(&letter, &count)) return Break();
        if (letter == 'D') {
          for (std::uint64_t skipped = 0; skipped < count; ++skipped) {
            if (!old_list_.BeginLine()) return Break();
            old_list_.SkipLine();
          }
        } else {
          step_ = letter == 'A' ? Step::kAdding : Step::kCopying;
          lines_left_ = count;
        }
        break;
      }
      case Step::kAdding:
      case Step::kCopying: {
        if (lines_left_ == 0) {
          step_ = Step::kCommand;
          break;
        }
        WholeLineReader& from = step_ == Step::kAdding ? diff_ : old_list_;
        if (!from.BeginLine()) return Break();
        in_line_ = true;
        return true;
      }
      case Step::kCheck:
      case Step::kEnd:
      case Step::kBroken:
        return false;
    }
  }
}

void NodediffSource::CheckNewList() {
  std::uint16_t carried = 0;
  const bool checks =
      first_line_done_ && ReadCarriedCrc(first_line_.Head().View(), &carried) && carried == crc_;
  step_ = checks ? Step::kEnd : Step::kBroken;
}

std::int64_t NodediffSource::Read(unsigned char* buffer, std::int64_t capacity) {
  unsigned char* out = buffer;
  unsigned char* const out_end = buffer + capacity;
  unsigned char* crc_from = buffer;  // the bytes from here on count in the CRC
  while (out < out_end) {
    if (line_break_left_ > 0) {
      *out++ = kLineBreak[2 - line_break_left_];
      if (--line_break_left_ == 0 && !first_line_done_) {
        first_line_done_ = true;
        crc_from = out;
      }
      continue;
    }
    if (in_line_) {
      WholeLineReader& from = step_ == Step::kAdding ? diff_ : old_list_;
      bool line_ended = false;
      const std::string_view piece =
          from.ReadPiece(static_cast<std::size_t>(out_end - out), &line_ended);
      if (!piece.empty()) std::memcpy(out, piece.data(), piece.size());
      out += piece.size();
      if (!first_line_done_) first_line_.Add(piece);
      if (line_ended) {
        in_line_ = false;
        line_break_left_ = 2;
        --lines_left_;
      }
      continue;
    }
    if (!Advance()) break;
  }
  if (!first_line_done_) crc_from = out;
  crc_ = UpdateCrc16(crc_, crc_from, static_cast<std::size_t>(out - crc_from));
  if (step_ == Step::kCheck) CheckNewList();
  if (out > buffer) return out - buffer;
  return step_ == Step::kEnd ? 0 : -1;
}

bool NodediffSource::Close() {
  if (!old_closed_) {
    old_closed_ = true;
    old_close_failed_ = !old_source_->Close();
  }
  if (!diff_closed_) {
    diff_closed_ = true;
    diff_close_failed_ = !diff_source_->Close();
  }
  return !old_close_failed_ && !diff_close_failed_;
}

NodediffSource::Verdict NodediffSource::Try(bool check_old_list) {
  const auto scratch = std::make_unique<unsigned char[]>(kWholePiece);
  while (Read(scratch.get(), static_cast<std::int64_t>(kWholePiece)) > 0) {
  }
  const bool applies = step_ == Step::kEnd;
  if (!applies) {
    diff_.SkipRest();
    if (check_old_list) old_list_.SkipRest();
  }
  // An old list left unread is released without the check its close would make (for an
  // archive member, unpacking the rest of it).
  if (applies || check_old_list) {
    Close();
  } else {
    old_closed_ = true;
    diff_closed_ = true;
    diff_close_failed_ = !diff_source_->Close();
  }
  if (old_list_.Failed() || old_close_failed_) return Verdict::kListUnreadable;
  if (diff_.Failed() || diff_close_failed_) return Verdict::kDiffUnreadable;
  return applies ? Verdict::kApplies : Verdict::kDoesNotApply;
}

}  // namespace vantrope
