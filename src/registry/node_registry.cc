#include "registry/node_registry.h"

#include <cstring>
#include <vector>

#include "registry/chunked_store.h"
#include "registry/domain_table.h"
#include "registry/node_key.h"
#include "registry/position_sequence.h"
#include "text/runtime_error.h"
#include "text/text_utils.h"
#include "text/wildcard_match.h"

namespace vantrope {
namespace {

// One held node. Its address and host texts lie next to each other in the arena (the
// host's length byte right after the address), its domain is a DomainTable number.
struct EntryRecord {
  const unsigned char* texts;  // the address's length byte
  NodeKey key;
  std::uint32_t domain;

  const unsigned char* Address() const { return texts + 1; }
  const unsigned char* HostText() const { return texts + 1 + texts[0]; }
};
static_assert(sizeof(EntryRecord) <= 40, "an entry must stay small");

struct ExclusionPattern {
  Str255 text;
  bool wildcards;
};

// An offer as the search sees it: its texts, its domain's number (kAbsent while no held
// entry has that domain) and its key.
struct Offer {
  const Str255& address;
  const Str255& domain;
  std::uint32_t domain_number;
  NodeKey key;
};

}  // namespace

class NodeRegistry::Storage {
 public:
  TextArena texts;
  DomainTable domains;
  ChunkedStore<EntryRecord> records;
  PositionSequence order;
  std::vector<ExclusionPattern> exclusions;

  void UpdateExclusions(const ExcludeList& excludes);
  bool IsExcluded(const Str255& address) const;
  // Held entry first, as the order is defined.
  int Compare(const EntryRecord& held, const Offer& offer) const;
  NodeEntry EntryOf(const EntryRecord& record) const;
};

void NodeRegistry::Storage::UpdateExclusions(const ExcludeList& excludes) {
  const std::vector<OwnedText>& patterns = excludes.Patterns();
  while (exclusions.size() < patterns.size()) {
    const Str255 pattern = patterns[exclusions.size()].ToStr255();
    exclusions.push_back(ExclusionPattern{pattern, HasWildcards(pattern)});
  }
}

bool NodeRegistry::Storage::IsExcluded(const Str255& address) const {
  for (const ExclusionPattern& pattern : exclusions) {
    if (pattern.wildcards ? WildcardMatch(address, pattern.text) : address == pattern.text) {
      return true;
    }
  }
  return false;
}

int NodeRegistry::Storage::Compare(const EntryRecord& held, const Offer& offer) const {
  if (held.domain != offer.domain_number) {
    // Different numbers are different texts, so this is never 0.
    const OwnedText& domain = domains.Text(held.domain);
    return CompareByteTexts(domain.Bytes(), domain.Length(), offer.domain.Bytes(),
                            offer.domain.Length());
  }
  return CompareNodeKeys(held.Address(), held.key, offer.address.Bytes(), offer.key);
}

NodeEntry NodeRegistry::Storage::EntryOf(const EntryRecord& record) const {
  return NodeEntry{OwnedText(record.texts), domains.Text(record.domain),
                   OwnedText(record.HostText())};
}

NodeRegistry::NodeRegistry(const ExcludeList& excludes)
    : excludes_(excludes), storage_(new Storage) {}

NodeRegistry::~NodeRegistry() {
  delete storage_;
}

void NodeRegistry::OfferNode(const Str255& address, const Str255& domain, const Str255& host) {
  Storage& s = *storage_;
  s.UpdateExclusions(excludes_);
  if (s.IsExcluded(address)) {
    excluded_nodes_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(excluded_nodes_) + 1);
    return;
  }

  // The search runs before any text is copied: a duplicate then costs nothing, which is
  // the same as copying its texts and freeing them again.
  const Offer offer{address, domain, s.domains.Find(domain), MakeNodeKey(address)};
  std::int32_t low = 0;
  std::int32_t high = s.order.Size() - 1;
  while (low <= high) {
    const std::int32_t mid = (low + high) / 2;
    const int c = s.Compare(s.records[s.order.At(mid)], offer);
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
      if (c == 0) return;  // the first offer of a node wins
    }
  }

  if (s.order.Size() >= kMaximumEntries) FailTooManyNodes();
  const std::uint32_t domain_number = offer.domain_number != DomainTable::kAbsent
                                          ? offer.domain_number
                                          : s.domains.Add(s.texts, domain);
  const std::size_t address_length = static_cast<std::size_t>(address.Length());
  const std::size_t host_length = static_cast<std::size_t>(host.Length());
  unsigned char* texts = s.texts.Allocate(address_length + 1 + host_length + 1);
  texts[0] = static_cast<unsigned char>(address_length);
  std::memcpy(texts + 1, address.Bytes(), address_length);
  texts[address_length + 1] = static_cast<unsigned char>(host_length);
  std::memcpy(texts + address_length + 2, host.Bytes(), host_length);

  const std::uint32_t index = s.records.Append(EntryRecord{texts, offer.key, domain_number});
  s.order.Insert(low, index);
}

std::int32_t NodeRegistry::EntryCount() const {
  return storage_->order.Size();
}

void NodeRegistry::Walk(const std::function<void(const NodeEntry&)>& action) const {
  const Storage& s = *storage_;
  s.order.ForEach([&](std::uint32_t index) { action(s.EntryOf(s.records[index])); });
}

void NodeRegistry::Release() {
  Storage& s = *storage_;
  s.order.Clear();
  s.records.Clear();
  s.domains.Clear();
  s.texts.Release();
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
