/*
 * Rebuilds a newer list line by line from an older list and a diff, as a state machine that pulls
 * on both inputs only when the next line is wanted. Advance works through the commands until one
 * yields a line, and ReadPiece passes that line's bytes on while feeding the CRC. Read is built on
 * BeginLine and ReadPiece and adds the line breaks. Sources can be stacked, each taking its lines
 * from the one before, so a pull on the last runs through the whole chain.
 */
#include "nodediff/nodediff_source.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "io/carried_crc.h"
#include "io/crc16.h"
#include "nodediff/diff_commands.h"

namespace vantrope {
namespace {

constexpr unsigned char kLineBreak[2] = {13, 10};
constexpr std::size_t kCrcPending = 16 * 1024;

}  // namespace

NodediffSource::NodediffSource(std::unique_ptr<ByteSource> old_list,
                               std::unique_ptr<ByteSource> diff)
    : old_source_(std::move(old_list)),
      diff_source_(std::move(diff)),
      old_reader_(std::make_unique<ReaderLines>(*old_source_)),
      old_list_(old_reader_.get()),
      diff_(*diff_source_),
      crc_pending_(std::make_unique_for_overwrite<unsigned char[]>(kCrcPending)) {}

// old_list has been moved from by the time old_list_ is set, so the pointer is taken back from
// old_source_, which is declared earlier and so initialised first. The cast is sound because that
// object came in as a NodediffSource. old_reader_ stays null here.
NodediffSource::NodediffSource(std::unique_ptr<NodediffSource> old_list,
                               std::unique_ptr<ByteSource> diff)
    : old_source_(std::move(old_list)),
      diff_source_(std::move(diff)),
      old_list_(static_cast<NodediffSource*>(old_source_.get())),
      diff_(*diff_source_),
      crc_pending_(std::make_unique_for_overwrite<unsigned char[]>(kCrcPending)) {}

bool NodediffSource::Break() {
  step_ = Step::kBroken;
  return false;
}

// For "C2" the first call sets lines_left_ to 2 and begins a line; ReadPiece lowers it as each
// line ends, and at 0 the next command is read. "A0" and "C0" thus fall straight through to the
// next command.
bool NodediffSource::Advance() {
  for (;;) {
    if (old_list_->Failed() || diff_.Failed()) return Break();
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
          if (old_list_->BeginLine() || old_list_->Failed()) return Break();
          step_ = Step::kCheck;
          return false;
        }
        unsigned char letter = 0;
        std::uint64_t count = 0;
        if (!ReadDiffCommand(diff_, &letter, &count)) return Break();
        if (letter == 'D') {
          // A count larger than the old list ends at the first missing line, so a huge number does
          // not keep the loop running.
          for (std::uint64_t skipped = 0; skipped < count; ++skipped) {
            if (!old_list_->BeginLine()) return Break();
            old_list_->SkipLine();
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
        from_ = step_ == Step::kAdding ? static_cast<LineInput*>(&diff_) : old_list_;
        if (!from_->BeginLine()) return Break();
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

// With 16380 bytes pending, 10 more do not fit in 16384: the pending ones go into the CRC first,
// then the 10 start a new batch. That order matters, since the CRC depends on byte sequence.
void NodediffSource::AddToCrc(const unsigned char* bytes, std::size_t count) {
  if (count > kCrcPending - crc_pending_size_) {
    crc_ = UpdateCrc16(crc_, crc_pending_.get(), crc_pending_size_);
    crc_pending_size_ = 0;
    if (count >= kCrcPending) {
      crc_ = UpdateCrc16(crc_, bytes, count);
      return;
    }
  }
  // An empty piece may have a null pointer, which memcpy must not be given even for zero bytes.
  if (count > 0) std::memcpy(crc_pending_.get() + crc_pending_size_, bytes, count);
  crc_pending_size_ += count;
}

void NodediffSource::CheckNewList() {
  crc_ = UpdateCrc16(crc_, crc_pending_.get(), crc_pending_size_);
  crc_pending_size_ = 0;
  std::uint16_t carried = 0;
  const bool checks =
      first_line_done_ && ReadCarriedCrc(first_line_.Head().View(), &carried) && carried == crc_;
  step_ = checks ? Step::kEnd : Step::kBroken;
}

bool NodediffSource::BeginLine() {
  if (in_line_) SkipLine();
  // The next line of the same command at once; Advance tells why there is none.
  if (lines_left_ > 0 && (step_ == Step::kCopying || step_ == Step::kAdding) &&
      !old_list_->Failed() && !diff_.Failed() && from_->BeginLine()) {
    in_line_ = true;
    return true;
  }
  if (Advance()) return true;
  if (step_ == Step::kCheck) CheckNewList();
  return false;
}

std::string_view NodediffSource::ReadPiece(std::size_t most, bool* line_ended) {
  if (!in_line_) {
    *line_ended = true;
    return {};
  }
  const std::string_view piece = from_->ReadPiece(most, line_ended);
  // The CRC counts every line after the first, each with CR LF.
  if (first_line_done_) {
    AddToCrc(reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
  } else {
    first_line_.Add(piece);
  }
  if (*line_ended) {
    in_line_ = false;
    --lines_left_;
    if (first_line_done_) AddToCrc(kLineBreak, 2);
    // Set only after the test above, which keeps the first line's own CR LF out of the CRC.
    first_line_done_ = true;
  }
  return piece;
}

std::int64_t NodediffSource::Read(unsigned char* buffer, std::int64_t capacity) {
  unsigned char* out = buffer;
  unsigned char* const out_end = buffer + capacity;
  while (out < out_end) {
    if (line_break_left_ > 0) {
      *out++ = kLineBreak[2 - line_break_left_--];
      continue;
    }
    if (!in_line_ && !BeginLine()) break;
    bool line_ended = false;
    const std::string_view piece = ReadPiece(static_cast<std::size_t>(out_end - out), &line_ended);
    if (!piece.empty()) std::memcpy(out, piece.data(), piece.size());
    out += piece.size();
    if (!line_ended) continue;
    // With one byte of room, CR goes out now and LF at the start of the next call.
    if (out_end - out < 2) {
      line_break_left_ = 2;
      continue;
    }
    *out++ = kLineBreak[0];
    *out++ = kLineBreak[1];
  }
  // Bytes already produced are handed over first; the end or the failure is reported by the next
  // call.
  if (out > buffer) return out - buffer;
  return step_ == Step::kEnd ? 0 : -1;
}

bool NodediffSource::Close() {
  // Each result is remembered, so a second call closes nothing again and gives the same answer.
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

void NodediffSource::ReadToEnd() {
  while (BeginLine())
    SkipLine();
  if (step_ != Step::kEnd) {
    diff_.SkipRest();
    old_list_->SkipRest();
  }
}

NodediffSource::Verdict NodediffSource::Outcome() const {
  // In a chain, Failed is also true when the diff before this one does not apply, so that too
  // comes out as kListUnreadable.
  if (old_list_->Failed() || old_close_failed_) return Verdict::kListUnreadable;
  if (diff_.Failed() || diff_close_failed_) return Verdict::kDiffUnreadable;
  return step_ == Step::kEnd ? Verdict::kApplies : Verdict::kDoesNotApply;
}

}  // namespace vantrope
