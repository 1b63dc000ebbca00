// MemberOffer: how both list readers end a member line, a node of a nodelist or a point
// of a pointlist. Parse takes the line's host and further hosts with the host sources of
// the list's kind; ApplyPrepared offers a batch's nodes to the registry, which tests each
// against the exclusions and counts the offer, and counts them among the list's offers.
#ifndef VANTROPE_LISTS_MEMBER_OFFER_H_
#define VANTROPE_LISTS_MEMBER_OFFER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lists/flag_marks.h"
#include "lists/further_hosts.h"
#include "lists/host_extractor.h"
#include "lists/line_handler.h"
#include "lists/list_line.h"
#include "registry/node_address.h"
#include "registry/node_registry.h"
#include "text/str255.h"

namespace vantrope {

class MemberOffer {
 public:
  // domain and registry must outlive it.
  MemberOffer(const HostSources& sources, const Str255& domain, NodeRegistry& registry)
      : extractor_(sources), domain_(domain), registry_(registry) {}

  // For Parse, on any thread: true with the line's hosts, false when the line is left out
  // (hosts untouched). line_cut: the line was cut at 255 bytes, so that its last flag may
  // be cut too and gives no further host.
  // Defined here, so that it is part of each reader's Parse: it runs for every line taken.
  bool TakeHosts(const ListLine& line, bool line_cut, LineHosts* hosts) const {
    const FlagMarks marks(line.FieldsFrom(kFlagsField));
    if (!extractor_.Extract(line, marks, &hosts->host)) return false;
    // Most nodes have the one host: theirs is cleared in place, not copied whole from an
    // empty one that was stored a moment before (which also waits for those stores).
    if (marks.MayHaveFurtherHosts()) {
      hosts->further = FurtherHosts(marks, hosts->host.View(), line_cut);
    } else {
      hosts->further.Clear();
    }
    return true;
  }
  // For ApplyPrepared: offers the prepared offers from the first-th on, complete by now;
  // their number.
  std::int32_t OfferPrepared(PreparedOffers& prepared, std::size_t first) {
    std::vector<BatchRecord>& records = prepared.batch.records;
    records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(first));
    const std::size_t count = prepared.batch.records.size();
    registry_.OfferNodes(domain_, prepared.batch);
    return static_cast<std::int32_t>(count);
  }

 private:
  // The flags run from the seventh comma to the end of a list line.
  static constexpr int kFlagsField = 7;

  const HostExtractor extractor_;
  const Str255& domain_;
  NodeRegistry& registry_;
};

}  // namespace vantrope

#endif  // VANTROPE_LISTS_MEMBER_OFFER_H_
