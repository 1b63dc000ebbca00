#include "lists/nodediff_chain.h"

#include <cstddef>
#include <utility>

#include "archive/list_file_source.h"
#include "io/console_message.h"
#include "io/read_ahead_source.h"
#include "io/whole_line_reader.h"
#include "lists/line_fingerprint.h"
#include "lists/nodediff_candidates.h"
#include "lists/nodediff_source.h"
#include "platform/platform.h"

namespace vantrope {
namespace {

// The first line of a list or diff file; false when the file cannot be opened or
// unpacked, or its text has no line.
bool ReadFirstLine(const Str255& path, LineFingerprint* first_line) {
  std::unique_ptr<ByteSource> source;
  if (OpenListFileSource(path, &source) != ListOpening::kOpened) return false;
  WholeLineReader reader(*source);
  if (!reader.BeginLine()) return false;
  bool line_ended = false;
  while (!line_ended)
    first_line->Add(
        reader.ReadPiece(static_cast<std::size_t>(WholeLineReader::kBufferSize), &line_ended));
  return !reader.Failed();
}

// The list with the diffs applied in turn, made as it is read; null when a file cannot be
// opened.
std::unique_ptr<ByteSource> OpenUpdatedList(const Str255& list_path,
                                            const std::vector<Str255>& diff_paths) {
  std::unique_ptr<ByteSource> list;
  if (OpenListFileSource(list_path, &list) != ListOpening::kOpened) return nullptr;
  for (const Str255& diff_path : diff_paths) {
    std::unique_ptr<ByteSource> diff;
    if (OpenListFileSource(diff_path, &diff) != ListOpening::kOpened) return nullptr;
    list = std::make_unique<NodediffSource>(std::move(list), std::move(diff));
  }
  return list;
}

// Stands for an updated list whose files went away between its trial and its reading: it
// reads as a list that cannot be read to its end.
class VanishedSource final : public ByteSource {
 public:
  std::int64_t Read(unsigned char* /*buffer*/, std::int64_t /*capacity*/) override { return -1; }
  bool Close() override { return true; }
};

struct Candidate {
  Str255 path;
  LineFingerprint first_line;
  bool tried = false;
};

}  // namespace

std::unique_ptr<ByteSource> ApplyNodediffs(const std::vector<Str255>& names,
                                           const Str255& nodelist_path, const Str255& list_path,
                                           Console& console) {
  if (names.empty() || !platform::CurrentPlatform().IsRegularFile(list_path)) return nullptr;
  std::vector<Candidate> candidates;
  for (const NodediffCandidate& found : FindNodediffCandidates(names, nodelist_path, list_path)) {
    Candidate candidate{found.path, {}, false};
    if (ReadFirstLine(found.path, &candidate.first_line)) candidates.push_back(candidate);
  }
  LineFingerprint current;
  if (candidates.empty() || !ReadFirstLine(list_path, &current)) return nullptr;

  std::vector<Str255> applied;
  // Whether the list itself has been read to its end once: until then a diff that does not
  // apply makes its trial read the list to its end too, as a list that cannot be read so
  // far takes no diffs at all.
  bool list_read_whole = false;
  bool stopped = false;
  for (bool step_done = true; step_done && !stopped;) {
    step_done = false;
    for (Candidate& candidate : candidates) {
      if (candidate.tried || !(candidate.first_line == current)) continue;
      candidate.tried = true;
      std::unique_ptr<ByteSource> list = OpenUpdatedList(list_path, applied);
      if (!list) {
        stopped = true;
        break;
      }
      std::unique_ptr<ByteSource> diff;
      if (OpenListFileSource(candidate.path, &diff) != ListOpening::kOpened) continue;
      NodediffSource trial(std::move(list), std::move(diff));
      const NodediffSource::Verdict verdict = trial.Try(!list_read_whole);
      if (verdict == NodediffSource::Verdict::kListUnreadable) {
        stopped = true;
        break;
      }
      list_read_whole = true;
      if (verdict == NodediffSource::Verdict::kDiffUnreadable) continue;
      if (verdict == NodediffSource::Verdict::kDoesNotApply) {
        // Like the progress line, these lines are not cut at 255 bytes.
        WriteQuotedLine(console, "? cannot apply nodediff: ", candidate.path,
                        MessageLength::kWhole);
        continue;
      }
      WriteQuotedLine(console, "* applying nodediff : ", candidate.path, MessageLength::kWhole);
      applied.push_back(candidate.path);
      current = trial.NewFirstLine();
      step_done = true;
      break;
    }
  }
  if (applied.empty()) return nullptr;
  std::unique_ptr<ByteSource> updated = OpenUpdatedList(list_path, applied);
  if (!updated) return std::make_unique<VanishedSource>();
  return std::make_unique<ReadAheadSource>(std::move(updated));
}

}  // namespace vantrope
