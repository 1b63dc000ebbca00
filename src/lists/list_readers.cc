#include "lists/list_readers.h"

#include <cstdint>
#include <string_view>

#include "lists/further_hosts.h"
#include "lists/host_extractor.h"
#include "lists/list_frame.h"
#include "lists/list_line.h"
#include "registry/node_address.h"
#include "text/address_number.h"
#include "text/text_utils.h"

namespace vantrope {
namespace {

// The flags run from the seventh comma to the end of a list line.
constexpr int kFlagsField = 7;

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

// The boss address of a Boss line: exactly zone ":" net "/" node, each an address number.
bool ParseBossAddress(std::string_view text, NodeAddress* boss) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  const std::size_t slash = text.find('/', colon);
  if (slash == std::string_view::npos) return false;
  NodeAddress address;
  if (!ParseAddressNumber(text.substr(0, colon), &address.zone) ||
      !ParseAddressNumber(text.substr(colon + 1, slash - colon - 1), &address.net) ||
      !ParseAddressNumber(text.substr(slash + 1), &address.node)) {
    return false;
  }
  *boss = address;
  return true;
}

}  // namespace

bool NodelistReader(const Str255& file_name, const Str255& domain, const Str255& default_zone,
                    ListContext& context) {
  const HostExtractor extractor(context.settings);
  const bool system_name_switch = context.settings.ADDRESSINSYSTEM;
  const bool asterisk_switch = context.settings.USEASTERISKS;
  // zone and net of the nodes that follow, and whether both are numbers. Only a Zone line
  // sets the zone again, so after one that is no number a Region or Host line does not
  // make nodes count.
  NodeAddress address;
  bool zone_is_number =
      ParseAddressNumber(default_zone.Empty() ? "0" : default_zone.View(), &address.zone);
  address.net = address.zone;
  bool net_is_number = zone_is_number;

  return ReadList(kNodelistKind, file_name, context, [&](std::string_view line, bool line_cut) {
    if (line.empty() || line[0] == ';') return false;
    const KeywordHead head(line);
    if (head.Is("HOLD") || head.Is("DOWN")) return false;
    const ListLine fields(line);
    if (head.Is("ZONE") || head.Is("REGI") || head.Is("HOST")) {
      std::uint16_t net = 0;
      net_is_number = ParseAddressNumber(fields.Field(1), &net);
      if (head.Is("ZONE")) {
        zone_is_number = net_is_number;
        address.zone = net;
      }
      address.net = net;
      address.node = 0;
    } else if (!ParseAddressNumber(fields.Field(1), &address.node)) {
      return false;
    }
    if (!zone_is_number || !net_is_number) return false;
    Str255 host;
    if (!extractor.Extract(fields, system_name_switch, asterisk_switch, &host)) return false;
    context.registry.OfferNode(address, domain, host,
                               FurtherHosts(fields.FieldsFrom(kFlagsField), host.View(), line_cut));
    return true;
  });
}

bool PointlistReader(const Str255& file_name, const Str255& domain, ListContext& context) {
  const HostExtractor extractor(context.settings);
  const bool system_name_switch = context.settings.ADDRESSINSYSTEMPNT;
  const bool asterisk_switch = context.settings.USEASTERISKSPNT;
  NodeAddress address;  // the boss address, and the point of the line
  bool boss_is_address = false;

  return ReadList(kPointlistKind, file_name, context, [&](std::string_view line, bool line_cut) {
    if (line.empty() || line[0] == ';') return false;
    const ListLine fields(line);
    if (line.substr(0, 4) == "Boss") {
      boss_is_address = ParseBossAddress(fields.Field(1), &address);
      return false;
    }
    if (!boss_is_address || !ParseAddressNumber(fields.Field(1), &address.point) ||
        address.point == 0) {
      return false;
    }
    Str255 host;
    if (!extractor.Extract(fields, system_name_switch, asterisk_switch, &host)) return false;
    context.registry.OfferNode(address, domain, host,
                               FurtherHosts(fields.FieldsFrom(kFlagsField), host.View(), line_cut));
    return true;
  });
}

}  // namespace vantrope
