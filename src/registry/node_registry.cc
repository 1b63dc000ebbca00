#include "registry/node_registry.h"

#include <cstring>
#include <memory>
#include <vector>

#include "registry/chunked_store.h"
#include "registry/domain_table.h"
#include "registry/node_key.h"
#include "registry/node_sequence.h"
#include "text/fatal_error.h"
#include "text/text_utils.h"
#include "text/wildcard_match.h"

namespace vantrope {
namespace {

// One held node: its address and host texts, which lie next to each other in the arena
// (the host's length byte right after the address), and its address's key. Its domain
// is that of the leaf holding it.
struct EntryRecord {
  const unsigned char* texts;  // the address's length byte
  NodeKey key;

  const unsigned char* Address() const { return texts + 1; }
  const unsigned char* HostText() const { return texts + 1 + texts[0]; }
};
static_assert(sizeof(EntryRecord) <= 32, "an entry must stay small");

struct ExclusionPattern {
  Str255 text;
  bool wildcards;
};

// An offer as the searches see it: its texts, its domain's number (kAbsent while no held
// entry has that domain) and its keys.
struct Offer {
  const Str255& address;
  const Str255& domain;
  std::uint32_t domain_number;
  NodeKey key;
  std::uint64_t order_key;
};

// Where a search ended: found, or where to insert.
struct SearchResult {
  bool found = false;
  // A search by position gives a position, one by key a keyed place.
  bool by_position = false;
  std::int32_t position = 0;
  NodeSequence::KeyedPlace keyed;
};

}  // namespace

// FindNode is a binary search whose probes are fixed: mid = (low + high) / 2 over the
// positions, the held entry the first operand of CompareNodes. Where CompareNodes is not
// transitive (numbers and texts mixed in one part), entries land where those probes put
// them, so SearchByPosition makes exactly those probes.
//
// While every held address has an OrderKey, the order (domain text, then OrderKey) is a
// strict total order that agrees with CompareNodes on every pair, and the sequence is
// sorted by it. FindNode then ends exactly where any correct search of that order ends:
// at the equal entry if there is one, otherwise after every smaller entry. So the
// registry searches by key instead (SearchByKey), reading far less memory. The first
// address without an OrderKey that is inserted can make the order inconsistent; from
// then on every offer takes SearchByPosition.
class NodeRegistry::Storage {
 public:
  TextArena texts;
  DomainTable domains;
  ChunkedStore<EntryRecord> records;
  NodeSequence order;
  std::vector<ExclusionPattern> exclusions;
  bool every_key_ordered = true;

  bool IsExcluded(const Str255& address) const;
  SearchResult SearchByKey(const Offer& offer) const;
  SearchResult SearchByPosition(const Offer& offer) const;
  void Insert(const Offer& offer, const SearchResult& result, const Str255& host);
  NodeEntry EntryOf(std::uint32_t domain, const EntryRecord& record) const;

 private:
  // Compares a held domain with the offer's, which differs from it.
  int CompareOtherDomain(std::uint32_t held_domain, const Offer& offer) const;
};

bool NodeRegistry::Storage::IsExcluded(const Str255& address) const {
  for (const ExclusionPattern& pattern : exclusions) {
    if (pattern.wildcards ? WildcardMatch(address, pattern.text) : address == pattern.text) {
      return true;
    }
  }
  return false;
}

int NodeRegistry::Storage::CompareOtherDomain(std::uint32_t held_domain, const Offer& offer) const {
  const OwnedText& domain = domains.Text(held_domain);
  return CompareByteTexts(domain.Bytes(), domain.Length(), offer.domain.Bytes(),
                          offer.domain.Length());
}

// Held domains against the offer's, which differs from each of them.
class OfferDomainOrder : public NodeSequence::DomainOrder {
 public:
  OfferDomainOrder(const DomainTable& domains, const Str255& domain)
      : domains_(domains), domain_(domain) {}
  bool SortsBefore(std::uint32_t held_domain) const override {
    const OwnedText& held = domains_.Text(held_domain);
    return CompareByteTexts(held.Bytes(), held.Length(), domain_.Bytes(), domain_.Length()) < 0;
  }

 private:
  const DomainTable& domains_;
  const Str255& domain_;
};

SearchResult NodeRegistry::Storage::SearchByKey(const Offer& offer) const {
  SearchResult result;
  result.keyed = order.FindByKey(offer.domain_number, offer.order_key,
                                 OfferDomainOrder(domains, offer.domain));
  result.found = result.keyed.found;
  return result;
}

SearchResult NodeRegistry::Storage::SearchByPosition(const Offer& offer) const {
  // The leaf of the latest probe: the later probes of a search fall into it.
  NodeSequence::Place leaf{0, 0, 0};
  std::int32_t leaf_start = 0;
  std::int32_t leaf_size = 0;
  SearchResult result;
  std::int32_t low = 0;
  std::int32_t high = order.Size() - 1;
  while (low <= high) {
    const std::int32_t mid = (low + high) / 2;
    if (mid < leaf_start || mid >= leaf_start + leaf_size) {
      leaf = order.Locate(mid);
      leaf_start = mid - leaf.offset;
      leaf_size = order.LeafSize(leaf);
    }
    const NodeSequence::Place place{leaf.group, leaf.leaf, mid - leaf_start};
    const std::uint32_t held_domain = order.DomainAt(place);
    int c;
    if (held_domain != offer.domain_number) {
      c = CompareOtherDomain(held_domain, offer);
    } else {
      const std::uint64_t held_key = order.KeyAt(place);
      if (held_key != kNoOrderKey && offer.order_key != kNoOrderKey) {
        c = (held_key > offer.order_key) - (held_key < offer.order_key);
      } else {
        const EntryRecord& held = records[order.ValueAt(place)];
        c = CompareNodeKeys(held.Address(), held.key, offer.address.Bytes(), offer.key);
      }
    }
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
      if (c == 0) {
        result.found = true;
        low = mid;
      }
    }
  }
  result.by_position = true;
  result.position = low;
  return result;
}

void NodeRegistry::Storage::Insert(const Offer& offer, const SearchResult& result,
                                   const Str255& host) {
  const std::uint32_t domain_number = offer.domain_number != DomainTable::kAbsent
                                          ? offer.domain_number
                                          : domains.Add(texts, offer.domain);
  const std::size_t address_length = static_cast<std::size_t>(offer.address.Length());
  const std::size_t host_length = static_cast<std::size_t>(host.Length());
  unsigned char* bytes = texts.Allocate(address_length + 1 + host_length + 1);
  bytes[0] = static_cast<unsigned char>(address_length);
  std::memcpy(bytes + 1, offer.address.Bytes(), address_length);
  bytes[address_length + 1] = static_cast<unsigned char>(host_length);
  std::memcpy(bytes + address_length + 2, host.Bytes(), host_length);
  const std::uint32_t index = records.Append(EntryRecord{bytes, offer.key});

  if (result.by_position) {
    order.InsertAt(result.position, domain_number, offer.order_key, index);
  } else {
    order.InsertByKey(result.keyed, domain_number, offer.order_key, index);
  }
  if (offer.order_key == kNoOrderKey) every_key_ordered = false;
}

NodeEntry NodeRegistry::Storage::EntryOf(std::uint32_t domain, const EntryRecord& record) const {
  return NodeEntry{OwnedText(record.texts), domains.Text(domain), OwnedText(record.HostText())};
}

NodeRegistry::NodeRegistry(const ExcludeList& excludes) : storage_(std::make_unique<Storage>()) {
  storage_->exclusions.reserve(excludes.size());
  for (const Str255& pattern : excludes)
    storage_->exclusions.push_back(ExclusionPattern{pattern, HasWildcards(pattern)});
}

NodeRegistry::~NodeRegistry() = default;

void NodeRegistry::OfferNode(const Str255& address, const Str255& domain, const Str255& host) {
  Storage& s = *storage_;
  totals_.CountOffer();
  if (s.IsExcluded(address)) {
    totals_.CountExclusion();
    return;
  }

  // The search runs before any text is copied: a duplicate then costs nothing, which is
  // the same as copying its texts and freeing them again.
  const NodeKey key = MakeNodeKey(address);
  const Offer offer{address, domain, s.domains.Find(domain), key, OrderKey(key)};
  const SearchResult result = s.every_key_ordered && offer.order_key != kNoOrderKey
                                  ? s.SearchByKey(offer)
                                  : s.SearchByPosition(offer);
  if (result.found) return;  // the first offer of a node wins
  if (s.order.Size() >= kMaximumEntries) FailTooManyNodes();
  s.Insert(offer, result, host);
}

std::int32_t NodeRegistry::EntryCount() const {
  return storage_->order.Size();
}

void NodeRegistry::Walk(const std::function<void(const NodeEntry&)>& action) const {
  const Storage& s = *storage_;
  s.order.ForEach([&](std::uint32_t domain, std::uint32_t index) {
    action(s.EntryOf(domain, s.records[index]));
  });
}

std::size_t NodeRegistry::BytesReserved() const {
  const Storage& s = *storage_;
  return sizeof(*this) + sizeof(Storage) + s.order.BytesReserved() + s.records.BytesReserved() +
         s.domains.BytesReserved() + s.texts.BytesReserved() +
         s.exclusions.capacity() * sizeof(ExclusionPattern);
}

std::size_t NodeRegistry::TextBytes() const {
  return storage_->texts.BytesUsed();
}

}  // namespace vantrope
