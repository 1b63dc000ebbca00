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
// (the host's length byte right after the address). Its domain is that of the leaf
// holding it, its key is kept in the leaf.
struct EntryRecord {
  const unsigned char* texts;  // the address's length byte

  const unsigned char* HostText() const { return texts + 1 + texts[0]; }
};

struct ExclusionPattern {
  Str255 text;
  bool wildcards;
};

// An offer as it is inserted: its texts, its domain's number (kAbsent while no held
// entry has that domain) and its key.
struct Offer {
  const Str255& address;
  const Str255& domain;
  std::uint32_t domain_number;
  std::uint64_t key;
};

}  // namespace

// Every held address has a NodeKey, so the order (domain text, then key) is a strict
// total order that agrees with CompareNodes on every pair, and the sequence is sorted by
// it: the search by key ends where FindNode's binary search ends, at the equal entry if
// there is one, otherwise after every smaller entry.
class NodeRegistry::Storage {
 public:
  TextArena texts;
  DomainTable domains;
  ChunkedStore<EntryRecord> records;
  NodeSequence order;
  std::vector<ExclusionPattern> exclusions;

  bool IsExcluded(const Str255& address) const;
  void Insert(const Offer& offer, const NodeSequence::KeyedPlace& place, const Str255& host);
  NodeEntry EntryOf(std::uint32_t domain, const EntryRecord& record) const;
};

bool NodeRegistry::Storage::IsExcluded(const Str255& address) const {
  for (const ExclusionPattern& pattern : exclusions) {
    if (pattern.wildcards ? WildcardMatch(address, pattern.text) : address == pattern.text) {
      return true;
    }
  }
  return false;
}

// Held domains against the offer's, which differs from each of them.
class OfferDomainOrder : public NodeSequence::DomainOrder {
 public:
  OfferDomainOrder(const DomainTable& domains, const Str255& domain)
      : domains_(domains), domain_(domain) {}
  bool SortsBefore(std::uint32_t held_domain) const override {
    // As unsigned bytes, then by length.
    return domains_.Text(held_domain).View().compare(domain_.View()) < 0;
  }

 private:
  const DomainTable& domains_;
  const Str255& domain_;
};

void NodeRegistry::Storage::Insert(const Offer& offer, const NodeSequence::KeyedPlace& place,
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
  const std::uint32_t index = records.Append(EntryRecord{bytes});
  order.InsertByKey(place, domain_number, offer.key, index);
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

  // An address in another form has no place in the order; the readers never offer one.
  std::uint64_t key;
  if (!MakeNodeKey(address, &key)) return;
  // The search runs before any text is copied: a duplicate then costs nothing, which is
  // the same as copying its texts and freeing them again.
  const Offer offer{address, domain, s.domains.Find(domain), key};
  const NodeSequence::KeyedPlace place =
      s.order.FindByKey(offer.domain_number, key, OfferDomainOrder(s.domains, domain));
  if (place.found) return;  // the first offer of a node wins
  if (s.order.Size() >= kMaximumEntries) FailTooManyNodes();
  s.Insert(offer, place, host);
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
