/*
 * Turns a configured list name into a stream of lines for a LineHandler and reports the outcome on
 * the console. The name is resolved to a path first, then nodediffs are tried on a found list, and
 * the list is opened directly when they yield no source. From there one LineReader owns the source
 * until it is closed. Failures before the progress text print one warning and return false, while
 * later ones add a warning below the finished progress line.
 */
#include "lists/list_frame.h"

#include <memory>
#include <vector>

#include "archive/list_file_source.h"
#include "io/carried_crc.h"
#include "io/console_message.h"
#include "io/line_reader.h"
#include "lists/line_pipeline.h"
#include "lists/source_resolver.h"
#include "nodediff/nodediff_candidates.h"
#include "nodediff/nodediff_chain.h"
#include "platform/platform.h"
#include "text/text_utils.h"

namespace vantrope {

// Both progress texts are 22 characters long, so the quoted paths of nodelists and pointlists
// start in the same column.
const ListKind kNodelistKind = {"* parsing nodelist  : ", "? cannot open nodelist: ",
                                "? cannot unpack nodelist: ", "? bad CRC in nodelist: "};
const ListKind kPointlistKind = {"* parsing pointlist : ", "? cannot open pointlist: ",
                                 "? cannot unpack pointlist: ", "? bad CRC in pointlist: "};

namespace {

// The files a pattern's own NODEDIFF lines find: when a list and its diffs share a name
// (tqwnet.226, tqwnet.d33), the newest match of the list's pattern is often a diff.
std::vector<platform::FileIdentity> OwnDiffsOfPattern(const Str255& file_name,
                                                      const ListContext& context) {
  // Stays empty for a fixed name or when no nodediffs are configured, so the resolver then gets no
  // files of this kind.
  std::vector<platform::FileIdentity> identities;
  if (!HasWildcards(file_name) || context.nodediffs == nullptr || context.nodediffs->empty()) {
    return identities;
  }
  platform::Platform& platform = platform::CurrentPlatform();
  for (const NodediffCandidate& candidate :
       FindNodediffCandidates(*context.nodediffs, context.settings.NODELISTPATH, Str255())) {
    platform::FileIdentity identity;
    // A candidate that cannot be identified is left out, so its identity never reaches the
    // resolver.
    if (platform.IdentifyFile(candidate.path, &identity)) identities.push_back(identity);
  }
  return identities;
}

}  // namespace

bool ReadList(const ListKind& kind, const Str255& file_name, ListContext& context,
              LineHandler& handler) {
  Console& console = context.console;
  const Str255& nodelist_path = context.settings.NODELISTPATH;
  Str255 path;
  const Resolution resolution =
      SourceResolver(file_name, nodelist_path, &path, OwnDiffsOfPattern(file_name, context));
  if (resolution == Resolution::kNotFound) {
    console.WriteText("? cannot find ");
    WriteQuoted(console, file_name);
    console.WriteText(" in ");
    WriteQuoted(console, nodelist_path);
    console.EndLine();
    return false;
  }
  std::unique_ptr<ByteSource> updated;
  // A cut path must not be used to look for diffs, hence the test for kFound and not merely for
  // "not kNotFound".
  if (resolution == Resolution::kFound && context.nodediffs != nullptr) {
    updated = ApplyNodediffs(*context.nodediffs, nodelist_path, path, console);
  }
  std::unique_ptr<ByteSource> input = std::move(updated);
  if (!input) {
    // A path that was too long is reported without an opening attempt, because its cut form may
    // name a different, existing file.
    const ListOpening opening = resolution == Resolution::kPathTooLong
                                    ? ListOpening::kCannotOpen
                                    : OpenListInput(path, &input);
    if (opening != ListOpening::kOpened) {
      WriteQuotedLine(
          console,
          opening == ListOpening::kCannotOpen ? kind.cannot_open_text : kind.cannot_unpack_text,
          path, MessageLength::kWhole);
      return false;
    }
  }
  LineReader list;
  list.OpenSource(std::move(input));
  console.WriteText(kind.progress_text);
  WriteQuoted(console, path);  // standard output is passed on here, before the long read

  std::int32_t count = 0;
  // The CRC the first line carries covers everything after it, taken as it is read.
  bool crc_carried = false;
  std::uint16_t carried_crc = 0;
  if (!list.EndOfInput()) {
    // The first line is handled apart from the rest because its CRC must be known before
    // HandleLines starts, and the line itself is not covered by that CRC.
    const std::string_view first_line = list.ReadLineView();
    crc_carried = ReadCarriedCrc(first_line, &carried_crc);
    count += HandleLine(first_line, list.LastLineCut(), handler);
  }
  const HandledLines rest = HandleLines(list, handler, context.parsing, crc_carried);
  count += rest.offers;
  const bool crc_differs = crc_carried && rest.crc != carried_crc;
  // Closing an archive member checks the part after the list's end as well.
  const bool read_failed = list.ReadFailed();
  const bool closed = list.Close();

  console.WriteText(" [");
  console.WriteNumber(count);
  console.WriteText("]");
  console.EndLine();
  // A failed read takes precedence: the CRC of a partly read list would differ anyway and say
  // nothing about the list.
  if (read_failed || !closed) {
    WriteQuotedLine(console, "? cannot read ", path, MessageLength::kWhole, " to its end");
  } else if (crc_differs) {
    WriteQuotedLine(console, kind.bad_crc_text, path, MessageLength::kWhole);
  }
  return true;
}

}  // namespace vantrope
