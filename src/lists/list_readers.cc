#include "lists/list_readers.h"

#include <string_view>

#include "lists/host_extractor.h"
#include "lists/list_frame.h"
#include "lists/list_line.h"
#include "text/text_utils.h"

namespace vantrope {
namespace {

Str255 FieldOne(const ListLine& line) {
  return Str255::FromView(line.Field(1));
}

// The keyword head: the line's first four bytes (fewer in a shorter line) upper-cased,
// held in place of a text of its own since it is only compared.
class KeywordHead {
 public:
  explicit KeywordHead(const Str255& line) : length_(line.Length() < 4 ? line.Length() : 4) {
    for (int i = 0; i < length_; ++i)
      bytes_[i] = static_cast<char>(UpcaseByte(line.At(i + 1)));
  }
  bool Is(std::string_view keyword) const {
    return std::string_view(bytes_, static_cast<std::size_t>(length_)) == keyword;
  }

 private:
  int length_;
  char bytes_[4];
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

  ReadList(kNodelistKind, file_name, context, [&](const Str255& line) {
    if (line.Empty() || line.At(1) == ';') return false;
    const KeywordHead head(line);
    if (head.Is("HOLD") || head.Is("DOWN")) return false;
    const ListLine fields(line.View());
    Str255 node_number;
    if (head.Is("ZONE")) {
      net = FieldOne(fields);
      zone = net;
      net_unsafe = zone_unsafe = HasBlankOrControlBytes(net);
      node_number = "0";
    } else if (head.Is("REGI") || head.Is("HOST")) {
      net = FieldOne(fields);
      net_unsafe = HasBlankOrControlBytes(net);
      node_number = "0";
    } else {
      node_number = FieldOne(fields);
      if (HasBlankOrControlBytes(node_number)) return false;
    }
    if (zone_unsafe || net_unsafe) return false;
    Str255 host;
    if (!extractor.Extract(fields, system_name_switch, asterisk_switch, &host)) return false;
    Str255 address = zone;
    address.AppendByte(':');
    address.Append(net);
    address.AppendByte('/');
    address.Append(node_number);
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

  ReadList(kPointlistKind, file_name, context, [&](const Str255& line) {
    if (line.Empty() || line.At(1) == ';') return false;
    const ListLine fields(line.View());
    if (line.View().substr(0, 4) == "Boss") {
      boss = FieldOne(fields);
      boss_unsafe = HasBlankOrControlBytes(boss);
      return false;
    }
    const Str255 point_number = FieldOne(fields);
    if (boss_unsafe || HasBlankOrControlBytes(point_number)) return false;
    Str255 host;
    if (!extractor.Extract(fields, system_name_switch, asterisk_switch, &host)) return false;
    Str255 address = boss;
    address.AppendByte('.');
    address.Append(point_number);
    context.registry.OfferNode(address, domain, host);
    return true;
  });
}

}  // namespace vantrope
