#include "nodediff/nodediff_chain.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "archive/list_file_source.h"
#include "io/console_message.h"
#include "io/whole_line_reader.h"
#include "nodediff/chain_text.h"
#include "nodediff/chain_trial.h"
#include "nodediff/diff_commands.h"
#include "nodediff/line_fingerprint.h"
#include "nodediff/nodediff_candidates.h"
#include "nodediff/nodediff_source.h"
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
  std::unique_ptr<NodediffSource> text;
  for (const std::unique_ptr<ListFile>& diff : files.diffs) {
    text = text ? std::make_unique<NodediffSource>(std::move(text), diff->Read())
                : std::make_unique<NodediffSource>(files.list->Read(), diff->Read());
  }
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
  std::uint64_t used_at = 0;  // when it was used up (0: not yet), counting every step
};

// A line for the console, said when the step it belongs to is settled.
struct ChainLine {
  std::uint64_t at;
  const char* lead;
  Str255 path;
};

// A diff chosen to go on a chain, before the trial says whether it applies.
struct Link {
  std::size_t candidate;
  std::unique_ptr<ListFile> diff;
  bool first_line_known;           // the diff's own lines tell the first line of its result
  LineFingerprint new_first_line;  // that line, when they do
};

// The chain is worked out ahead of its trial: the diff chosen for a list tells, from its
// first command lines, the first line of the list it makes, and so which diff comes next,
// as long as every diff before it applies. A whole chain is then tried in one pass; where
// a diff fails, the choices made after it are undone and made again from the list before
// it, so that each choice is the one a trial of every diff in turn would have made.
class Chain {
 public:
  Chain(OpenFiles& files, std::vector<Candidate> candidates, const FirstLine& first_line)
      : files_(files), candidates_(std::move(candidates)), current_(first_line) {}

  // Builds the chain; the console lines in the order the diffs were tried.
  void Build();
  void Say(Console& console) {
    std::stable_sort(lines_.begin(), lines_.end(),
                     [](const ChainLine& a, const ChainLine& b) { return a.at < b.at; });
    for (const ChainLine& line : lines_)
      WriteQuotedLine(console, line.lead, line.path, MessageLength::kWhole);
  }

 private:
  // Of the candidates not used up whose first line equals first_line, the first that can
  // be opened and still has that first line, opened for good; false when there is none.
  // One that cannot be opened is used up with its console line. The search starts at
  // candidate from.
  bool Choose(const FirstLine& first_line, std::size_t from, Link* link);
  // Forgets every step after the one made at step.
  void Undo(std::uint64_t step);

  OpenFiles& files_;
  std::vector<Candidate> candidates_;
  FirstLine current_;
  std::uint64_t steps_ = 0;
  std::size_t resume_ = 0;  // where the search for the next diff of current_ goes on
  std::vector<ChainLine> lines_;
};

bool Chain::Choose(const FirstLine& first_line, std::size_t from, Link* link) {
  for (std::size_t index = from; index < candidates_.size(); ++index) {
    Candidate& candidate = candidates_[index];
    if (candidate.used_at != 0 || !MayEqual(candidate.first_line, first_line)) continue;
    // The diff is opened for good, and its first line checked again through that handle.
    std::unique_ptr<ListFile> diff;
    const bool opened = ListFile::Open(candidate.path, &diff) == ListOpening::kOpened;
    if (opened) {
      if (!ReadFirstLine(*diff->Read(), first_line.read.Length(), &candidate.first_line)) {
        candidate.used_at = ++steps_;  // it can no longer be read: passed over
        continue;
      }
      if (!candidate.first_line.whole || !(candidate.first_line.read == first_line.read)) continue;
    }
    candidate.used_at = ++steps_;
    if (!opened) {
      // Say, too many open files: the chain must not end here without a word. Like the
      // progress line, these lines are not cut at 255 bytes.
      lines_.push_back({candidate.used_at, "? cannot apply nodediff: ", candidate.path});
      continue;
    }
    *link = Link{index, std::move(diff), false, {}};
    link->first_line_known =
        ReadNewFirstLine(*link->diff->Read(), first_line.read, &link->new_first_line);
    return true;
  }
  return false;
}

void Chain::Undo(std::uint64_t step) {
  for (Candidate& candidate : candidates_) {
    if (candidate.used_at > step) candidate.used_at = 0;
  }
  std::erase_if(lines_, [&](const ChainLine& line) { return line.at > step; });
}

void Chain::Build() {
  for (;;) {
    // The chain ahead, as far as the diffs' own lines tell it.
    std::vector<Link> links;
    FirstLine ahead = current_;
    std::size_t from = resume_;
    bool ends = false;
    for (;;) {
      Link link;
      const bool chosen = Choose(ahead, from, &link);
      from = 0;
      if (!chosen) {
        ends = true;
        break;
      }
      links.push_back(std::move(link));
      if (!links.back().first_line_known) break;
      ahead = FirstLine{links.back().new_first_line, true};
    }
    if (links.empty()) return;

    std::vector<const ListFile*> diffs;
    for (const std::unique_ptr<ListFile>& diff : files_.diffs)
      diffs.push_back(diff.get());
    for (const Link& link : links)
      diffs.push_back(link.diff.get());
    const std::vector<DiffOutcome> outcomes = TryNodediffChain(*files_.list, diffs);
    const std::size_t held = files_.diffs.size();
    for (std::size_t at = 0; at < held; ++at) {
      if (outcomes[at].verdict != NodediffSource::Verdict::kApplies) {
        // A diff that applied before no longer does: its list can no longer be read.
        Undo(candidates_[links.front().candidate].used_at);
        return;
      }
    }

    for (std::size_t at = 0; at < links.size(); ++at) {
      Link& link = links[at];
      const std::uint64_t step = candidates_[link.candidate].used_at;
      const DiffOutcome& outcome = outcomes[held + at];
      if (outcome.verdict != NodediffSource::Verdict::kApplies) {
        Undo(step);
        if (outcome.verdict == NodediffSource::Verdict::kListUnreadable) return;
        if (outcome.verdict == NodediffSource::Verdict::kDoesNotApply)
          lines_.push_back({step, "? cannot apply nodediff: ", candidates_[link.candidate].path});
        // Chosen again from the same list, among the candidates after it: those before it
        // were passed over for this list already.
        resume_ = link.candidate + 1;
        break;
      }
      lines_.push_back({step, "* applying nodediff : ", candidates_[link.candidate].path});
      resume_ = 0;
      files_.diffs.push_back(std::move(link.diff));
      current_ = FirstLine{outcome.new_first_line, true};
      if (!link.first_line_known || !(link.new_first_line == outcome.new_first_line)) {
        // The choices after it were made for another list, or not yet.
        Undo(step);
        break;
      }
      if (at + 1 == links.size() && ends) return;
    }
  }
}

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
      Candidate candidate{found.path, {}, 0};
      if (ListFile::Open(found.path, &file) == ListOpening::kOpened &&
          ReadFirstLine(*file->Read(), current.read.Length(), &candidate.first_line)) {
        candidates.push_back(candidate);
      }
    }
  }

  Chain chain(files, std::move(candidates), current);
  chain.Build();
  chain.Say(console);
  if (files.diffs.empty()) {
    std::unique_ptr<ByteSource> text = files.list->Read();
    return std::make_unique<HeldText>(std::move(files), std::move(text));
  }
  std::vector<const ListFile*> diffs;
  for (const std::unique_ptr<ListFile>& diff : files.diffs)
    diffs.push_back(diff.get());
  std::unique_ptr<ByteSource> updated = ReadChainText(*files.list, diffs);
  if (!updated) updated = UpdatedText(files);
  return std::make_unique<HeldText>(std::move(files), std::move(updated));
}

}  // namespace vantrope
