#include "lists/list_readers.h"

#include "lists/host_extractor.h"
#include "lists/list_frame.h"
#include "text/text_utils.h"

namespace vantrope {
namespace {

Str255 FieldOne(const Str255& line) {
  return ExtractField(line, 1, ',', true);
}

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
    const Str255 head = UpcaseText(SubText(line, 1, 4));
    if (head == Str255("HOLD") || head == Str255("DOWN")) return false;
    Str255 node_number;
    if (head == Str255("ZONE")) {
      net = FieldOne(line);
      zone = net;
      net_unsafe = zone_unsafe = HasBlankOrControlBytes(net);
      node_number = "0";
    } else if (head == Str255("REGI") || head == Str255("HOST")) {
      net = FieldOne(line);
      net_unsafe = HasBlankOrControlBytes(net);
      node_number = "0";
    } else {
      node_number = FieldOne(line);
      if (HasBlankOrControlBytes(node_number)) return false;
    }
    if (zone_unsafe || net_unsafe) return false;
    Str255 host;
    if (!extractor.Extract(line, system_name_switch, asterisk_switch, &host)) return false;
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
    if (SubText(line, 1, 4) == Str255("Boss")) {
      boss = FieldOne(line);
      boss_unsafe = HasBlankOrControlBytes(boss);
      return false;
    }
    const Str255 point_number = FieldOne(line);
    if (boss_unsafe || HasBlankOrControlBytes(point_number)) return false;
    Str255 host;
    if (!extractor.Extract(line, system_name_switch, asterisk_switch, &host)) return false;
    Str255 address = boss;
    address.AppendByte('.');
    address.Append(point_number);
    context.registry.OfferNode(address, domain, host);
    return true;
  });
}

}  // namespace vantrope
