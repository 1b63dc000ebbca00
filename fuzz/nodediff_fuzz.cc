// The nodediff applier on hostile lists and diffs, read in pieces of every size: it must
// agree with the plain reference (testing/nodediff_reference.h) on whether the diff
// applies, give exactly the reference's new list when it does, and say so the same way
// whether the new list is read for use or only tried; where the diff's own lines tell the
// new first line, it must be the one the diff makes.
//
// Input: a settings byte (bit 0: give the new list's first line the CRC it needs, so that
// structurally sound diffs apply and the copying paths are reached; the other bits are
// unused), a byte for the size of the pieces the sources hand out, a byte
// for the size of the reads, then the old list, two zero bytes, and the diff.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "nodediff/diff_commands.h"
#include "nodediff/line_fingerprint.h"
#include "nodediff/nodediff_source.h"
#include "testing/nodediff_reference.h"

namespace {

using vantrope::LineFingerprint;
using vantrope::NodediffSource;
using vantrope::ReadNewFirstLine;
using vantrope::fuzz::Require;
using vantrope::testing::MemorySource;
using vantrope::testing::WholeLines;

bool IsCommand(const std::string& line, char* letter, std::uint64_t* count) {
  if (line.size() < 2 || (line[0] != 'A' && line[0] != 'C' && line[0] != 'D')) return false;
  *letter = line[0];
  *count = 0;
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
    if (*count < (std::uint64_t{1} << 40))
      *count = *count * 10 + static_cast<std::uint64_t>(line[i] - '0');
  }
  return true;
}

// When the diff's commands are sound and the new list's first line is one the diff adds,
// that line becomes a title carrying the CRC of the new list (the diff is written again
// with CR LF line breaks).
void GiveTheTitleItsCrc(std::string_view list, std::string* diff) {
  const std::vector<std::string> old_lines = WholeLines(list);
  std::vector<std::string> diff_lines = WholeLines(*diff);
  if (diff_lines.empty()) return;
  std::vector<std::string> new_lines;
  std::size_t first_line_at = 0;  // the diff line that gives the new first line; 0: none
  std::size_t old_at = 0;
  for (std::size_t at = 1; at < diff_lines.size();) {
    char letter = 0;
    std::uint64_t count = 0;
    if (!IsCommand(diff_lines[at++], &letter, &count)) return;
    if (letter == 'A') {
      if (count > diff_lines.size() - at) return;
      if (new_lines.empty() && count > 0) first_line_at = at;
      for (std::size_t i = 0; i < count; ++i)
        new_lines.push_back(diff_lines[at + i]);
      at += count;
    } else {
      if (count > old_lines.size() - old_at) return;
      for (std::size_t i = 0; letter == 'C' && i < count; ++i)
        new_lines.push_back(old_lines[old_at + i]);
      old_at += count;
    }
  }
  if (first_line_at == 0) return;
  std::string body;
  for (std::size_t i = 1; i < new_lines.size(); ++i)
    body += new_lines[i] + "\r\n";
  diff_lines[first_line_at] =
      vantrope::testing::TitleWithCrc(";" + diff_lines[first_line_at].substr(0, 100), body);
  diff->clear();
  for (const std::string& line : diff_lines)
    *diff += line + "\r\n";
}

std::int64_t SizeOf(std::uint8_t selector) {
  // Mostly small, so that lines and line breaks straddle the pieces; now and then large.
  return selector >= 0xF0 ? std::int64_t{1} << 16 : 1 + selector % 40;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint8_t settings = data[0];
  const std::int64_t piece = SizeOf(data[1]);
  const std::int64_t capacity = SizeOf(data[2]);
  const std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
  const std::size_t split = rest.find(std::string_view("\0\0", 2));
  const std::string list(split == std::string_view::npos ? rest : rest.substr(0, split));
  std::string diff(split == std::string_view::npos ? std::string_view() : rest.substr(split + 2));
  if ((settings & 1) != 0) GiveTheTitleItsCrc(list, &diff);

  std::string expected;
  const bool applies = vantrope::testing::ReferenceApplyNodediff(list, diff, &expected);

  NodediffSource read(std::make_unique<MemorySource>(list, piece),
                      std::make_unique<MemorySource>(diff, piece));
  std::string output;
  std::string buffer(static_cast<std::size_t>(capacity), '\0');
  std::int64_t got = 0;
  while ((got = read.Read(reinterpret_cast<unsigned char*>(buffer.data()), capacity)) > 0) {
    Require(got <= capacity, "a read gives at most what was asked for");
    output.append(buffer.data(), static_cast<std::size_t>(got));
  }
  Require((got == 0) == applies, "the end of the new list says whether the diff applies", diff);
  if (applies) Require(output == expected, "the new list is the reference's", output);
  Require(read.Close(), "sources that close well close well together");

  NodediffSource tried(std::make_unique<MemorySource>(list, piece),
                       std::make_unique<MemorySource>(diff, piece));
  tried.ReadToEnd();
  tried.Close();
  const NodediffSource::Verdict verdict = tried.Outcome();
  Require(verdict == (applies ? NodediffSource::Verdict::kApplies
                              : NodediffSource::Verdict::kDoesNotApply),
          "a trial says what reading says", diff);
  if (applies) {
    const std::string first_line = expected.substr(0, expected.find("\r\n"));
    Require(tried.NewFirstLine().Head().ToString() == first_line.substr(0, 255),
            "the new first line is the reference's", first_line);
    MemorySource diff_text(diff, piece);
    LineFingerprint old_first_line;
    const std::vector<std::string> old_lines = WholeLines(list);
    if (!old_lines.empty()) old_first_line.Add(old_lines.front());
    LineFingerprint told;
    Require(!ReadNewFirstLine(diff_text, old_first_line, &told) || told == tried.NewFirstLine(),
            "the new first line the diff's lines tell is the one it makes", first_line);
  }
  return 0;
}
