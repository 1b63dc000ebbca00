#include "lists/list_readers.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "lists/flag_marks.h"
#include "lists/host_extractor.h"
#include "lists/line_handler.h"
#include "lists/list_frame.h"
#include "lists/list_line.h"
#include "lists/member_offer.h"
#include "registry/node_address.h"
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

// Zone, Region and Host lines set the zone and net of the nodes after them; a line is
// offered while both are numbers. Only a Zone line sets the zone again, so after one that
// is no number a Region or Host line does not make nodes count.
class NodelistLines : public LineHandler {
 public:
  NodelistLines(const Str255& domain, const Str255& default_zone, ListContext& context)
      : members_(HostSources::ForNodelist(context.settings), domain, context.registry) {
    zone_is_number_ =
        ParseAddressNumber(default_zone.Empty() ? "0" : default_zone.View(), &address_.zone);
    address_.net = address_.zone;
    net_is_number_ = zone_is_number_;
  }

  void Parse(std::string_view line, bool line_cut, ParsedLine* parsed,
             LineHosts* hosts) const override {
    if (line.empty() || line[0] == ';') return;
    const KeywordHead head(line);
    if (head.Is("HOLD") || head.Is("DOWN")) return;
    const bool sets_net = head.Is("ZONE") || head.Is("REGI") || head.Is("HOST");
    // A node without a host changes nothing: not even its number is looked at.
    if (!sets_net && !MayMentionIbn(line)) return;
    const ListLine fields(line);
    if (sets_net) {
      parsed->kind = head.Is("ZONE") ? ParsedLine::Kind::kZone : ParsedLine::Kind::kNet;
      parsed->number_is_valid = ParseAddressNumber(fields.Field(1), &parsed->numbers.net);
    } else {
      parsed->kind = ParsedLine::Kind::kMember;
      parsed->number_is_valid = ParseAddressNumber(fields.Field(1), &parsed->numbers.node);
      if (!parsed->number_is_valid) return;
    }
    parsed->has_host = members_.TakeHosts(fields, line_cut, hosts);
  }

  // The zone and net in force, from the batch's lines as far as they tell.
  bool Prepare(const ParsedLine& parsed, ChunkContext* context,
               NodeAddress* address) const override {
    switch (parsed.kind) {
      case ParsedLine::Kind::kZone:
        context->set = ChunkContext::kAll;
        context->zone_valid = parsed.number_is_valid;
        context->address.zone = parsed.numbers.net;
        [[fallthrough]];
      case ParsedLine::Kind::kNet:
        if (context->set == ChunkContext::kNothing) context->set = ChunkContext::kAllButZone;
        context->net_valid = parsed.number_is_valid;
        context->address.net = parsed.numbers.net;
        context->address.node = 0;
        break;
      case ParsedLine::Kind::kMember:
        if (!parsed.number_is_valid) return false;
        context->address.node = parsed.numbers.node;
        break;
      default:
        return false;
    }
    if (!parsed.has_host) return false;
    if (context->set != ChunkContext::kNothing && !context->net_valid) return false;
    if (context->set == ChunkContext::kAll && !context->zone_valid) return false;
    *address = context->address;
    return true;
  }

  std::int32_t ApplyPrepared(PreparedOffers& prepared) override {
    const std::size_t with_nothing = prepared.offers_while[ChunkContext::kNothing];
    const std::size_t with_net = with_nothing + prepared.offers_while[ChunkContext::kAllButZone];
    // The offers made before the chunk set a zone or net are made where the zone and net
    // in force above it allow; an offer that does not count is none.
    std::size_t first = 0;
    const std::uint64_t zone = std::uint64_t{address_.zone} << 48;
    const std::uint64_t net = std::uint64_t{address_.net} << 32;
    prepared.Complete(0, with_nothing, zone_is_number_ && net_is_number_, zone | net, &first);
    prepared.Complete(with_nothing, with_net, zone_is_number_, zone, &first);
    const ChunkContext& end = prepared.end;
    if (end.set == ChunkContext::kAll) {
      zone_is_number_ = end.zone_valid;
      address_.zone = end.address.zone;
    }
    if (end.set != ChunkContext::kNothing) {
      net_is_number_ = end.net_valid;
      address_.net = end.address.net;
    }
    return members_.OfferPrepared(prepared, first);
  }

 private:
  MemberOffer members_;
  NodeAddress address_;  // zone and net of the nodes that follow, and the last node
  bool zone_is_number_ = false;
  bool net_is_number_ = false;
};

// A Boss line names the node of the points after it; they are offered while it is a
// plain address.
class PointlistLines : public LineHandler {
 public:
  PointlistLines(const Str255& domain, ListContext& context)
      : members_(HostSources::ForPointlist(context.settings), domain, context.registry) {}

  void Parse(std::string_view line, bool line_cut, ParsedLine* parsed,
             LineHosts* hosts) const override {
    if (line.empty() || line[0] == ';') return;
    const bool boss = line.substr(0, 4) == "Boss";
    // A point without a host changes nothing: not even its number is looked at.
    if (!boss && !MayMentionIbn(line)) return;
    const ListLine fields(line);
    if (boss) {
      parsed->kind = ParsedLine::Kind::kBoss;
      parsed->number_is_valid = ParseBossAddress(fields.Field(1), &parsed->numbers);
      return;
    }
    parsed->kind = ParsedLine::Kind::kMember;
    parsed->number_is_valid =
        ParseAddressNumber(fields.Field(1), &parsed->numbers.point) && parsed->numbers.point != 0;
    if (!parsed->number_is_valid) return;
    parsed->has_host = members_.TakeHosts(fields, line_cut, hosts);
  }

  // The boss, from the batch's lines once one of them is a Boss line.
  bool Prepare(const ParsedLine& parsed, ChunkContext* context,
               NodeAddress* address) const override {
    if (parsed.kind == ParsedLine::Kind::kBoss) {
      context->set = ChunkContext::kAll;
      context->zone_valid = context->net_valid = parsed.number_is_valid;
      if (parsed.number_is_valid) context->address = parsed.numbers;
      return false;
    }
    if (parsed.kind != ParsedLine::Kind::kMember || !parsed.number_is_valid || !parsed.has_host) {
      return false;
    }
    if (context->set == ChunkContext::kAll && !context->net_valid) return false;
    *address = context->address;
    address->point = parsed.numbers.point;
    return true;
  }

  std::int32_t ApplyPrepared(PreparedOffers& prepared) override {
    const std::size_t with_nothing = prepared.offers_while[ChunkContext::kNothing];
    // The points before the chunk's first Boss line are the boss's above it, if any.
    std::size_t first = 0;
    prepared.Complete(0, with_nothing, boss_is_address_, address_.Key() & ~std::uint64_t{0xFFFF},
                      &first);
    const ChunkContext& end = prepared.end;
    if (end.set == ChunkContext::kAll) {
      boss_is_address_ = end.net_valid;
      if (boss_is_address_) address_ = end.address;
    }
    return members_.OfferPrepared(prepared, first);
  }

 private:
  MemberOffer members_;
  NodeAddress address_;  // the boss address, and the point of the last line offered
  bool boss_is_address_ = false;
};

}  // namespace

bool NodelistReader(const Str255& file_name, const Str255& domain, const Str255& default_zone,
                    ListContext& context) {
  NodelistLines lines(domain, default_zone, context);
  return ReadList(kNodelistKind, file_name, context, lines);
}

bool PointlistReader(const Str255& file_name, const Str255& domain, ListContext& context) {
  PointlistLines lines(domain, context);
  return ReadList(kPointlistKind, file_name, context, lines);
}

}  // namespace vantrope
