#include "lists/list_readers.h"

#include <cstdint>
#include <string_view>

#include "lists/host_extractor.h"
#include "lists/list_frame.h"
#include "lists/list_line.h"
#include "text/address_number.h"
#include "text/text_utils.h"

namespace vantrope {
namespace {

// The keyword head: the line's first four bytes (fewer in a shorter line) upper-cased,
// held as one number in place of a text of its own since it is only compared. (Bytes
// stored one by one and read back as a text at once would make the processor wait.)
class KeywordHead {
 public:
  explicit KeywordHead(std::string_view line)
      : length_(line.size() < 4 ? line.size() : 4), bytes_(Pack(line.substr(0, length_))) {}
  bool Is(std::string_view keyword) const {
    return keyword.size() == length_ && Pack(keyword) == bytes_;
  }

 private:
  static std::uint32_t Pack(std::string_view head) {
    std::uint32_t packed = 0;
    for (std::size_t i = 0; i < head.size(); ++i)
      packed |= std::uint32_t{UpcaseByte(static_cast<unsigned char>(head[i]))} << (8 * i);
    return packed;
  }

  std::size_t length_;
  std::uint32_t bytes_;
};

// zone ":" net "/" of the address of every node line after a Zone, Region or Host line,
// made once from its plain numbers; empty while the zone (empty then) is no number.
Str255 NetPrefix(std::string_view zone, std::string_view net) {
  Str255 prefix;
  if (zone.empty()) return prefix;
  prefix.AppendBytes(zone.data(), zone.size());
  prefix.AppendByte(':');
  prefix.AppendBytes(net.data(), net.size());
  prefix.AppendByte('/');
  return prefix;
}

// The plain form of a boss address zone ":" net "/" node, with "." after it: the start of
// the address of each of its points. Empty when text is not exactly such an address.
Str255 BossPrefix(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return Str255();
  const std::size_t slash = text.find('/', colon);
  if (slash == std::string_view::npos) return Str255();
  std::string_view zone, net, node;
  if (!ParseAddressNumber(text.substr(0, colon), &zone) ||
      !ParseAddressNumber(text.substr(colon + 1, slash - colon - 1), &net) ||
      !ParseAddressNumber(text.substr(slash + 1), &node)) {
    return Str255();
  }
  Str255 prefix = NetPrefix(zone, net);
  prefix.AppendBytes(node.data(), node.size());
  prefix.AppendByte('.');
  return prefix;
}

}  // namespace

void NodelistReader(const Str255& file_name, const Str255& domain, const Str255& default_zone,
                    ListContext& context) {
  const HostExtractor extractor(context.settings);
  const bool system_name_switch = context.settings.ADDRESSINSYSTEM;
  const bool asterisk_switch = context.settings.USEASTERISKS;
  // The zone as a plain number, empty while it is none. Only a Zone line sets it again,
  // so after one that is no number a Region or Host line does not make nodes count.
  Str255 zone;
  std::string_view number;
  if (ParseAddressNumber(default_zone.Empty() ? "0" : default_zone.View(), &number)) {
    zone = Str255::FromView(number);
  }
  Str255 prefix = NetPrefix(zone.View(), zone.View());

  ReadList(kNodelistKind, file_name, context, [&](std::string_view line) {
    if (line.empty() || line[0] == ';') return false;
    const KeywordHead head(line);
    if (head.Is("HOLD") || head.Is("DOWN")) return false;
    const ListLine fields(line);
    // A view into the line (or the "0" of a zone, region or host line): the address is
    // the only text built from it.
    std::string_view node_number = "0";
    if (head.Is("ZONE") || head.Is("REGI") || head.Is("HOST")) {
      std::string_view net;
      const bool net_is_number = ParseAddressNumber(fields.Field(1), &net);
      if (head.Is("ZONE")) zone = Str255::FromView(net);
      prefix = net_is_number ? NetPrefix(zone.View(), net) : Str255();
    } else if (!ParseAddressNumber(fields.Field(1), &node_number)) {
      return false;
    }
    if (prefix.Empty()) return false;
    Str255 host;
    if (!extractor.Extract(fields, system_name_switch, asterisk_switch, &host)) return false;
    Str255 address;  // appended to: only the prefix's bytes are copied, not the whole value
    address.Append(prefix);
    address.AppendBytes(node_number.data(), node_number.size());
    context.registry.OfferNode(address, domain, host);
    return true;
  });
}

void PointlistReader(const Str255& file_name, const Str255& domain, ListContext& context) {
  const HostExtractor extractor(context.settings);
  const bool system_name_switch = context.settings.ADDRESSINSYSTEMPNT;
  const bool asterisk_switch = context.settings.USEASTERISKSPNT;
  Str255 prefix;  // the boss address and ".", empty while it is not a plain address

  ReadList(kPointlistKind, file_name, context, [&](std::string_view line) {
    if (line.empty() || line[0] == ';') return false;
    const ListLine fields(line);
    if (line.substr(0, 4) == "Boss") {
      prefix = BossPrefix(fields.Field(1));
      return false;
    }
    std::string_view point_number;
    if (prefix.Empty() || !ParseAddressNumber(fields.Field(1), &point_number) ||
        point_number == "0") {
      return false;
    }
    Str255 host;
    if (!extractor.Extract(fields, system_name_switch, asterisk_switch, &host)) return false;
    Str255 address;  // appended to: only the prefix's bytes are copied, not the whole value
    address.Append(prefix);
    address.AppendBytes(point_number.data(), point_number.size());
    context.registry.OfferNode(address, domain, host);
    return true;
  });
}

}  // namespace vantrope
