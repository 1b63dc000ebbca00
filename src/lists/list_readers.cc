#include "lists/list_readers.h"

#include <cstdint>
#include <string_view>

#include "lists/host_extractor.h"
#include "lists/list_frame.h"
#include "lists/list_line.h"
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

}  // namespace

void NodelistReader(const Str255& file_name, const Str255& domain, const Str255& default_zone,
                    ListContext& context) {
  const HostExtractor extractor(context.settings);
  const bool system_name_switch = context.settings.ADDRESSINSYSTEM;
  const bool asterisk_switch = context.settings.USEASTERISKS;
  // The default zone is the user's own text; only zones and nets the list sets are checked.
  Str255 zone = default_zone.Empty() ? Str255("0") : default_zone;
  Str255 net = zone;
  bool zone_unsafe = false;
  bool net_unsafe = false;

  ReadList(kNodelistKind, file_name, context, [&](std::string_view line) {
    if (line.empty() || line[0] == ';') return false;
    const KeywordHead head(line);
    if (head.Is("HOLD") || head.Is("DOWN")) return false;
    const ListLine fields(line);
    // A view into the line (or the "0" of a zone, region or host line): the address is
    // the only text built from it.
    std::string_view node_number = "0";
    if (head.Is("ZONE")) {
      net = Str255::FromView(fields.Field(1));
      zone = net;
      net_unsafe = zone_unsafe = HasBlankOrControlBytes(net.View());
    } else if (head.Is("REGI") || head.Is("HOST")) {
      net = Str255::FromView(fields.Field(1));
      net_unsafe = HasBlankOrControlBytes(net.View());
    } else {
      node_number = fields.Field(1);
      if (HasBlankOrControlBytes(node_number)) return false;
    }
    if (zone_unsafe || net_unsafe) return false;
    Str255 host;
    if (!extractor.Extract(fields, system_name_switch, asterisk_switch, &host)) return false;
    Str255 address;
    address.Append(zone);
    address.AppendByte(':');
    address.Append(net);
    address.AppendByte('/');
    address.AppendBytes(node_number.data(), node_number.size());
    context.registry.OfferNode(address, domain, host);
    return true;
  });
}

void PointlistReader(const Str255& file_name, const Str255& domain, ListContext& context) {
  const HostExtractor extractor(context.settings);
  const bool system_name_switch = context.settings.ADDRESSINSYSTEMPNT;
  const bool asterisk_switch = context.settings.USEASTERISKSPNT;
  Str255 boss;
  bool boss_unsafe = false;

  ReadList(kPointlistKind, file_name, context, [&](std::string_view line) {
    if (line.empty() || line[0] == ';') return false;
    const ListLine fields(line);
    if (line.substr(0, 4) == "Boss") {
      boss = Str255::FromView(fields.Field(1));
      boss_unsafe = HasBlankOrControlBytes(boss.View());
      return false;
    }
    const std::string_view point_number = fields.Field(1);
    if (boss_unsafe || HasBlankOrControlBytes(point_number)) return false;
    Str255 host;
    if (!extractor.Extract(fields, system_name_switch, asterisk_switch, &host)) return false;
    Str255 address;
    address.Append(boss);
    address.AppendByte('.');
    address.AppendBytes(point_number.data(), point_number.size());
    context.registry.OfferNode(address, domain, host);
    return true;
  });
}

}  // namespace vantrope
