#include "lists/member_offer.h"

#include "lists/further_hosts.h"

namespace vantrope {
namespace {

// The flags run from the seventh comma to the end of a list line.
constexpr int kFlagsField = 7;

}  // namespace

bool MemberOffer::TakeHosts(const ListLine& line, bool line_cut, LineHosts* hosts) const {
  if (!extractor_.Extract(line, &hosts->host)) return false;
  hosts->further = FurtherHosts(line.FieldsFrom(kFlagsField), hosts->host.View(), line_cut);
  return true;
}

bool MemberOffer::Offer(const NodeAddress& address, const LineHosts& hosts) {
  registry_.OfferNode(address, domain_, hosts.host, hosts.further);
  return true;
}

}  // namespace vantrope
