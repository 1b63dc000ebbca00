#include "nodefile/node_line_template.h"

#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "nodefile/node_placeholders.h"
#include "text/text_utils.h"

namespace vantrope {

// Why one pass gives the line of the four passes. The template is run through the three
// steps once, with each value standing for "some bytes": each step's placeholders are
// looked for in the literal pieces only, which splits them further. That finds exactly
// the occurrences the real step finds as long as no occurrence can take in bytes of an
// inserted value (or span the place of an empty one):
//   * An inserted address, domain or host without "%" cannot hold an occurrence of its
//     own, since every placeholder begins with "%". (The hosts are inserted last and are
//     never searched, so they may hold anything.)
//   * An occurrence that takes in a value therefore runs from the last "%" before it to
//     the first "%" after it, both literal bytes, with no "%" in between. When the
//     literal bytes between those two "%" already make it longer than the placeholder,
//     no value can make it match. The constructor checks this at every value's place
//     before every step and gives up on one pass for the whole template otherwise.
//   * With no occurrence reaching across a value, each literal piece is searched on its
//     own, leftmost first, just as the real step's scan searches it.
// Each step also keeps only its first 255 bytes; Format computes the length of each
// step's result and takes one pass only when no step is cut.
namespace {

static_assert(std::size(kNodePlaceholders) == NodeLineTemplate::kSteps,
              "a value for every placeholder, in the same order");
constexpr std::string_view kHostsPlaceholder = kNodePlaceholders[NodeLineTemplate::kHosts];

// The leftmost occurrence of search (upper case) in text at or after from, letter case
// ignored; npos when there is none.
std::size_t FindNoCase(std::string_view text, std::string_view search, std::size_t from) {
  for (std::size_t at = from; at + search.size() <= text.size(); ++at) {
    std::size_t k = 0;
    while (k < search.size() && UpcaseByte(static_cast<unsigned char>(text[at + k])) ==
                                    UpcaseByte(static_cast<unsigned char>(search[k]))) {
      ++k;
    }
    if (k == search.size()) return at;
  }
  return std::string_view::npos;
}

// The occurrences of search in text that ReplaceAllNoCase replaces: leftmost first, none
// overlapping.
int CountNoCase(std::string_view text, std::string_view search) {
  int count = 0;
  for (std::size_t at = FindNoCase(text, search, 0); at != std::string_view::npos;
       at = FindNoCase(text, search, at + search.size())) {
    ++count;
  }
  return count;
}

// The room each of count "%hosts%" may take when the rest of the line holds other_bytes.
int RoomPerHosts(int other_bytes, int count) {
  return other_bytes >= Str255::kCapacity ? 0 : (Str255::kCapacity - other_bytes) / count;
}

// The template as the steps so far left it: literal bytes, each followed by a value
// (none after the last).
struct Segment {
  std::string literal;
  NodeLineTemplate::Value value;
};

// True when an occurrence of a placeholder of placeholder_length bytes could take in the
// value after segments[k]: "%" on both sides of it with few enough literal bytes between.
bool CouldReachAcross(const std::vector<Segment>& segments, std::size_t k,
                      std::size_t placeholder_length) {
  std::size_t literal_bytes = 0;
  bool percent_before = false;
  for (std::size_t i = k + 1; i > 0 && !percent_before; --i) {
    const std::string& literal = segments[i - 1].literal;
    const std::size_t percent = literal.rfind('%');
    percent_before = percent != std::string::npos;
    literal_bytes += percent_before ? literal.size() - percent - 1 : literal.size();
  }
  bool percent_after = false;
  for (std::size_t i = k + 1; i < segments.size() && !percent_after; ++i) {
    const std::string& literal = segments[i].literal;
    const std::size_t percent = literal.find('%');
    percent_after = percent != std::string::npos;
    literal_bytes += percent_after ? percent : literal.size();
  }
  return percent_before && percent_after && literal_bytes + 2 <= placeholder_length;
}

}  // namespace

Str255 HostsWithin(const NodeEntry& entry, int room) {
  Str255 hosts = entry.Hostname.ToStr255();
  std::string_view further = entry.FurtherHosts.View();
  while (!further.empty()) {
    const std::size_t end = further.find(';');
    const std::string_view host = further.substr(0, end);
    if (hosts.Length() + 1 + static_cast<int>(host.size()) > room) break;
    hosts.AppendByte(';');
    hosts.AppendBytes(host.data(), host.size());
    if (end == std::string_view::npos) break;
    further.remove_prefix(end + 1);
  }
  return hosts;
}

Str255 FormatNodeLine(const Str255& format, const NodeEntry& entry) {
  Str255 line = format;
  const OwnedText* const values[] = {&entry.Address, &entry.Domain, &entry.Hostname};
  for (int step = 0; step < NodeLineTemplate::kHosts; ++step) {
    ReplaceAllNoCaseInPlace(line, Str255::FromView(kNodePlaceholders[step]),
                            values[step]->ToStr255());
  }
  const int hosts_count = CountNoCase(line.View(), kHostsPlaceholder);
  if (hosts_count > 0) {
    const int other_bytes =
        line.Length() - hosts_count * static_cast<int>(kHostsPlaceholder.size());
    ReplaceAllNoCaseInPlace(line, Str255::FromView(kHostsPlaceholder),
                            HostsWithin(entry, RoomPerHosts(other_bytes, hosts_count)));
  }
  return line;
}

NodeLineTemplate::NodeLineTemplate(const Str255& format) : format_(format) {
  std::vector<Segment> segments = {{std::string(format.View()), kNoValue}};
  for (int step = 0; step < kSteps; ++step) {
    const std::string_view placeholder = kNodePlaceholders[step];
    for (std::size_t k = 0; k + 1 < segments.size(); ++k) {
      if (CouldReachAcross(segments, k, placeholder.size())) {
        one_pass_ = false;
        return;
      }
    }
    std::vector<Segment> split;
    int literal_length = 0;
    for (const Segment& segment : segments) {
      std::size_t copied = 0;
      for (std::size_t at = FindNoCase(segment.literal, placeholder, 0);
           at != std::string_view::npos; at = FindNoCase(segment.literal, placeholder, copied)) {
        split.push_back({segment.literal.substr(copied, at - copied), static_cast<Value>(step)});
        copied = at + placeholder.size();
        ++value_count_[step];
      }
      split.push_back({segment.literal.substr(copied), segment.value});
    }
    for (const Segment& segment : split)
      literal_length += static_cast<int>(segment.literal.size());
    literal_length_after_[step] = literal_length;
    segments = std::move(split);
  }
  for (const Segment& segment : segments) {
    pieces_.push_back(Piece{static_cast<std::uint8_t>(literals_.Length()),
                            static_cast<std::uint8_t>(segment.literal.size()), segment.value});
    literals_.AppendBytes(segment.literal.data(), segment.literal.size());
  }
}

Str255 NodeLineTemplate::Format(const NodeEntry& entry) const {
  unsigned char line[Str255::kCapacity];
  return Str255::FromBytes(line, static_cast<std::size_t>(FormatInto(entry, line)));
}

int NodeLineTemplate::FormatInto(const NodeEntry& entry, unsigned char* out) const {
  const auto three_passes = [&] {
    const Str255 line = FormatNodeLine(format_, entry);
    CopyFewBytes(out, line.Bytes(), static_cast<std::size_t>(line.Length()));
    return line.Length();
  };
  if (!one_pass_) return three_passes();
  std::string_view values[kSteps] = {entry.Address.View(), entry.Domain.View(),
                                     entry.Hostname.View(), std::string_view()};
  // Every value but the hosts, inserted last, is searched by a later step.
  for (int step = 0; step < kHosts; ++step) {
    if (values[step].find('%') != std::string_view::npos) return three_passes();
  }
  int inserted = 0;
  for (int step = 0; step < kHosts; ++step) {
    inserted += value_count_[step] * static_cast<int>(values[step].size());
    if (literal_length_after_[step] + inserted > Str255::kCapacity) return three_passes();
  }
  Str255 hosts;
  if (value_count_[kHosts] > 0) {
    hosts = HostsWithin(
        entry, RoomPerHosts(literal_length_after_[kHosts] + inserted, value_count_[kHosts]));
    values[kHosts] = hosts.View();
    inserted += value_count_[kHosts] * hosts.Length();
    // Only when even the first host does not fit: the line is cut.
    if (literal_length_after_[kHosts] + inserted > Str255::kCapacity) return three_passes();
  }

  // The line fits, as computed above: every piece goes straight to its place.
  unsigned char* next = out;
  for (const Piece& piece : pieces_) {
    CopyFewBytes(next, literals_.Bytes() + piece.start, piece.length);
    next += piece.length;
    if (piece.value != kNoValue) {
      CopyFewBytes(next, values[piece.value].data(), values[piece.value].size());
      next += values[piece.value].size();
    }
  }
  return static_cast<int>(next - out);
}

}  // namespace vantrope
