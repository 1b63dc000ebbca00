#include "lists/nodediff_chain.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "archive/list_file_source.h"
#include "io/console_message.h"
#include "io/whole_line_reader.h"
#include "lists/line_fingerprint.h"
#include "lists/nodediff_candidates.h"
#include "lists/nodediff_source.h"
#include "platform/platform.h"

namespace vantrope {
namespace {

// The first line of a text, or as much of it as was read.
struct FirstLine {
  LineFingerprint read;  // of the bytes read
  bool whole = false;    // the line ended within them
};

constexpr std::uint64_t kWholeLine = std::numeric_limits<std::uint64_t>::max();

// Reads the first line of source no further than it can still be a line of most bytes (a
// hostile candidate may be one line of many gigabytes). False when the text has no line or
// a read fails. The source is left unclosed, as closing an archive member would unpack
// the rest of it.
bool ReadFirstLine(ByteSource& source, std::uint64_t most, FirstLine* line) {
  WholeLineReader reader(source);
  if (!reader.BeginLine()) return false;
  constexpr auto kPiece = static_cast<std::uint64_t>(WholeLineReader::kBufferSize);
  *line = FirstLine{};
  bool line_ended = false;
  while (!line_ended && line->read.Length() <= most) {
    const std::uint64_t room = most - line->read.Length();
    line->read.Add(reader.ReadPiece(static_cast<std::size_t>(room >= kPiece ? kPiece : room + 1),
                                    &line_ended));
  }
  line->whole = line_ended;
  return !reader.Failed();
}

// Whether a candidate whose first line was read as far as line can still equal current.
bool MayEqual(const FirstLine& line, const FirstLine& current) {
  if (line.whole) return line.read == current.read;
  return line.read.Length() <= current.read.Length();
}

// The list and the diffs applied to it, open from their first read until the list has
// been read: every pass reads the files that were checked.
struct OpenFiles {
  std::unique_ptr<ListFile> list;
  std::vector<std::unique_ptr<ListFile>> diffs;
};

// The list with the diffs applied in turn, made as it is read.
std::unique_ptr<ByteSource> UpdatedText(const OpenFiles& files) {
  std::unique_ptr<ByteSource> text = files.list->Read();
  for (const std::unique_ptr<ListFile>& diff : files.diffs)
    text = std::make_unique<NodediffSource>(std::move(text), diff->Read());
  return text;
}

// A text read from files it keeps open until it goes.
class HeldText final : public ByteSource {
 public:
  HeldText(OpenFiles files, std::unique_ptr<ByteSource> text)
      : files_(std::move(files)), text_(std::move(text)) {}

  std::int64_t Read(unsigned char* buffer, std::int64_t capacity) override {
    return text_->Read(buffer, capacity);
  }
  bool Close() override { return text_->Close(); }

 private:
  OpenFiles files_;  // declared first, so that the text reading them goes first
  std::unique_ptr<ByteSource> text_;
};

struct Candidate {
  Str255 path;
  FirstLine first_line;
  bool tried = false;
};

}  // namespace

std::unique_ptr<ByteSource> ApplyNodediffs(const std::vector<Str255>& names,
                                           const Str255& nodelist_path, const Str255& list_path,
                                           Console& console) {
  if (names.empty() || !platform::CurrentPlatform().IsRegularFile(list_path)) return nullptr;
  OpenFiles files;
  if (ListFile::Open(list_path, &files.list) != ListOpening::kOpened) return nullptr;
  FirstLine current;
  const bool list_has_line = ReadFirstLine(*files.list->Read(), kWholeLine, &current);

  std::vector<Candidate> candidates;
  if (list_has_line) {
    for (const NodediffCandidate& found : FindNodediffCandidates(names, nodelist_path, list_path)) {
      // Opened one at a time, and only as long as it takes to read the first line.
      std::unique_ptr<ListFile> file;
      Candidate candidate{found.path, {}, false};
      if (ListFile::Open(found.path, &file) == ListOpening::kOpened &&
          ReadFirstLine(*file->Read(), current.read.Length(), &candidate.first_line)) {
        candidates.push_back(candidate);
      }
    }
  }

  // Whether the list itself has been read to its end once: until then a diff that does not
  // apply makes its trial read the list to its end too, as a list that cannot be read so
  // far takes no diffs at all.
  bool list_read_whole = false;
  bool stopped = false;
  for (bool step_done = true; step_done && !stopped;) {
    step_done = false;
    for (Candidate& candidate : candidates) {
      if (candidate.tried || !MayEqual(candidate.first_line, current)) continue;
      // The diff is opened for good, and its first line checked again through that handle.
      std::unique_ptr<ListFile> diff;
      const bool opened = ListFile::Open(candidate.path, &diff) == ListOpening::kOpened;
      if (opened) {
        if (!ReadFirstLine(*diff->Read(), current.read.Length(), &candidate.first_line)) {
          candidate.tried = true;  // it can no longer be read: passed over
          continue;
        }
        if (!candidate.first_line.whole || !(candidate.first_line.read == current.read)) continue;
      }
      candidate.tried = true;
      if (!opened) {
        // Say, too many open files: the chain must not end here without a word. Like the
        // progress line, these lines are not cut at 255 bytes.
        WriteQuotedLine(console, "? cannot apply nodediff: ", candidate.path,
                        MessageLength::kWhole);
        continue;
      }
      NodediffSource trial(UpdatedText(files), diff->Read());
      const NodediffSource::Verdict verdict = trial.Try(!list_read_whole);
      if (verdict == NodediffSource::Verdict::kListUnreadable) {
        stopped = true;
        break;
      }
      list_read_whole = true;
      if (verdict == NodediffSource::Verdict::kDiffUnreadable) continue;
      if (verdict == NodediffSource::Verdict::kDoesNotApply) {
        WriteQuotedLine(console, "? cannot apply nodediff: ", candidate.path,
                        MessageLength::kWhole);
        continue;
      }
      WriteQuotedLine(console, "* applying nodediff : ", candidate.path, MessageLength::kWhole);
      files.diffs.push_back(std::move(diff));
      current = FirstLine{trial.NewFirstLine(), true};
      step_done = true;
      break;
    }
  }
  if (files.diffs.empty()) {
    std::unique_ptr<ByteSource> text = files.list->Read();
    return std::make_unique<HeldText>(std::move(files), std::move(text));
  }
  std::unique_ptr<ByteSource> text = UpdatedText(files);
  return std::make_unique<HeldText>(std::move(files), std::move(text));
}

}  // namespace vantrope
