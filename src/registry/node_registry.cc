#include "registry/node_registry.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "registry/carried_hosts.h"
#include "registry/node_sort.h"
#include "text/fatal_error.h"
#include "text/text_utils.h"
#include "text/wildcard_match.h"

namespace vantrope {
namespace {

struct ExclusionPattern {
  Str255 text;
  bool wildcards;
};

// The nodes of one domain: records in key order, each key once, and those offered since,
// duplicates among them, until Compact sorts them all and keeps the first offer of each
// key. Nodes taken after that are searched in the sorted records and, if they came later,
// in a set. The later records are kept in parts that never move: appended ones in parts
// that grow no further once full, a batch as it came.
class DomainNodes {
 public:
  DomainNodes(TextArena& arena, const Str255& domain) : domain_(MakeOwnedText(arena, domain)) {}

  const OwnedText& Domain() const { return domain_; }
  // In order once Compact has run since the last record came.
  std::span<const NodeRecord> Records() const { return {sorted_.get(), sorted_count_}; }

  void Append(std::uint64_t key, const unsigned char* host) {
    // A batch's part has no room for appended records either.
    if (later_.empty() || later_.back().records.size() == later_.back().records.capacity()) {
      // Parts grow with the domain: a small one costs little, a large one few parts.
      constexpr std::size_t kFirstPart = 1024, kLargestPart = 65536;
      later_.emplace_back();
      later_.back().records.reserve(std::clamp(later_count_, kFirstPart, kLargestPart));
    }
    later_.back().records.push_back(NodeRecord::Make(key, host));
    ++later_count_;
  }
  void AppendBatch(NodeBatch& batch) {
    later_count_ += batch.records.size();
    later_.push_back(Part{{}, std::move(batch.records), std::move(batch.texts)});
  }
  // Only for a domain whose records hold no duplicate (see Compact): whether key is held,
  // and adding one that is not.
  bool Holds(std::uint64_t key) const {
    return std::ranges::binary_search(Records(), key, {}, &NodeRecord::Key) ||
           later_keys_.count(key) != 0;
  }
  void AddNew(std::uint64_t key, const unsigned char* host) {
    Append(key, host);
    later_keys_.insert(key);
  }
  // Sorts by key and keeps the first offer of each key (the sort keeps the order of equal
  // keys); the number of records then. The texts of the batches stay where they are.
  std::size_t Compact(TextArena& arena) {
    if (later_.empty()) return sorted_count_;
    RecordRuns runs = {RecordRun{sorted_.get(), sorted_count_}};
    for (const Part& part : later_) {
      if (part.texts) {
        runs.push_back(RecordRun{nullptr, part.batch.size(), part.batch.data(), part.texts.get()});
      } else {
        runs.push_back(RecordRun{part.records.data(), part.records.size()});
      }
    }
    // Left uninitialised: the sort writes each record before it is read.
    std::unique_ptr<NodeRecord[]> sorted(new NodeRecord[sorted_count_ + later_count_]);
    // As many threads as the lists are parsed on: a long run is sorted on them.
    SortByKey(runs, sorted.get(), platform::CurrentPlatform().ParsingThreads());
    NodeRecord* const end =
        std::unique(sorted.get(), sorted.get() + sorted_count_ + later_count_,
                    [](const NodeRecord& a, const NodeRecord& b) { return a.Key() == b.Key(); });
    sorted_count_ = static_cast<std::size_t>(end - sorted.get());
    sorted_ = std::move(sorted);
    for (Part& part : later_) {
      if (part.texts) arena.Adopt(std::move(part.texts));
    }
    later_.clear();
    later_count_ = 0;
    later_keys_.clear();
    return sorted_count_;
  }

 private:
  // Appended records, or a batch's with the block of its texts.
  struct Part {
    std::vector<NodeRecord> records;
    std::vector<BatchRecord> batch;
    TextBlock texts;
  };

  OwnedText domain_;
  std::unique_ptr<NodeRecord[]> sorted_;
  std::size_t sorted_count_ = 0;
  std::vector<Part> later_;  // in the order offered
  std::size_t later_count_ = 0;
  std::set<std::uint64_t> later_keys_;  // the later records, each a node not held before
};

}  // namespace

class NodeRegistry::Storage {
 public:
  TextArena texts;
  std::vector<DomainNodes> domains;  // in the order first offered
  std::vector<ExclusionPattern> exclusions;
  const BinkdConfiguration* binkd = nullptr;  // nodes binkd.cfg gives a host, if any
  // Records taken, duplicates among them until every offer is checked; when they reach the
  // most entries, the duplicates go and from then on each offer is searched before it is
  // taken, so that the one that would make a node too many is known when it is made.
  std::int32_t taken = 0;
  bool every_offer_checked = false;
  // The domains in walking order, each after the number of its first entry; rebuilt by
  // PutInOrder when an offer was taken since.
  std::vector<std::pair<std::size_t, const DomainNodes*>> walk_order;
  bool in_order = false;

  bool IsExcluded(const Str255& domain, const NodeAddress& address) const;
  bool ExcludesAny() const { return !exclusions.empty() || binkd != nullptr; }
  DomainNodes& NodesOf(const Str255& domain);
  std::int32_t Compact();
  // What OfferNode does once the offer is counted.
  void Take(RunTotals& totals, const NodeAddress& address, const Str255& domain,
            std::string_view host, std::string_view further);
  // Whether count offers more fit without looking for duplicates.
  bool HasRoomFor(std::size_t count) const {
    return !every_offer_checked && count <= static_cast<std::size_t>(kMaximumEntries - taken);
  }
  // Counts the excluded offers of batch and leaves them out.
  void LeaveOutExcluded(RunTotals& totals, const Str255& domain, NodeBatch& batch) const;
  // What OfferNode does for each offer of batch, once they are counted.
  void TakeOneByOne(RunTotals& totals, const Str255& domain, const NodeBatch& batch);
  // Keeps batch's records and texts as they are.
  void TakeBatch(const Str255& domain, NodeBatch& batch);
};

std::int32_t NodeRegistry::Storage::Compact() {
  std::size_t count = 0;
  for (DomainNodes& nodes : domains)
    count += nodes.Compact(texts);
  return static_cast<std::int32_t>(count);
}

bool NodeRegistry::Storage::IsExcluded(const Str255& domain, const NodeAddress& address) const {
  if (binkd != nullptr &&
      binkd->DefinesNode(domain.View(), address.zone, address.net, address.node, address.point)) {
    return true;
  }
  if (exclusions.empty()) return false;
  const Str255 text = AddressText(address);
  for (const ExclusionPattern& pattern : exclusions) {
    if (pattern.wildcards ? WildcardMatch(text, pattern.text) : text == pattern.text) return true;
  }
  return false;
}

DomainNodes& NodeRegistry::Storage::NodesOf(const Str255& domain) {
  for (DomainNodes& nodes : domains) {
    if (nodes.Domain().View() == domain.View()) return nodes;
  }
  domains.emplace_back(texts, domain);
  return domains.back();
}

void NodeRegistry::Storage::Take(RunTotals& totals, const NodeAddress& address,
                                 const Str255& domain, std::string_view host,
                                 std::string_view further) {
  if (IsExcluded(domain, address)) {
    totals.CountExclusion();
    return;
  }
  DomainNodes& nodes = NodesOf(domain);
  const std::uint64_t key = address.Key();
  in_order = false;
  if (!every_offer_checked && taken < kMaximumEntries) {
    // A duplicate goes when the records are put in order.
    nodes.Append(key, KeepCarriedHosts(texts, host, further));
    ++taken;
    return;
  }
  if (!every_offer_checked) {
    taken = Compact();
    every_offer_checked = true;
  }
  if (nodes.Holds(key)) return;  // the first offer of a node wins
  if (taken >= kMaximumEntries) FailTooManyNodes();
  nodes.AddNew(key, KeepCarriedHosts(texts, host, further));
  ++taken;
}

NodeRegistry::NodeRegistry(const ExcludeList& excludes, const BinkdConfiguration* binkd)
    : storage_(std::make_unique<Storage>()) {
  storage_->binkd = binkd;
  storage_->exclusions.reserve(excludes.size());
  for (const Str255& pattern : excludes)
    storage_->exclusions.push_back(ExclusionPattern{pattern, HasWildcards(pattern)});
}

NodeRegistry::~NodeRegistry() = default;

void NodeRegistry::OfferNode(const NodeAddress& address, const Str255& domain, const Str255& host,
                             const Str255& further_hosts) {
  totals_.CountOffer();
  storage_->Take(totals_, address, domain, host.View(), further_hosts.View());
}

void NodeRegistry::OfferNodes(const Str255& domain, NodeBatch& batch) {
  Storage& s = *storage_;
  totals_.CountOffers(batch.records.size());
  if (!s.HasRoomFor(batch.records.size())) {
    s.TakeOneByOne(totals_, domain, batch);
  } else {
    // The texts of excluded offers stay with the batch's: no more than the list's own.
    if (s.ExcludesAny()) s.LeaveOutExcluded(totals_, domain, batch);
    if (!batch.records.empty()) s.TakeBatch(domain, batch);
  }
  batch = NodeBatch();
}

void NodeRegistry::Storage::LeaveOutExcluded(RunTotals& totals, const Str255& domain,
                                             NodeBatch& batch) const {
  // The test runs once for each record, in order.
  batch.records.erase(
      std::remove_if(batch.records.begin(), batch.records.end(),
                     [&](const BatchRecord& record) {
                       if (!IsExcluded(domain, NodeAddress::FromKey(record.Key()))) {
                         return false;
                       }
                       totals.CountExclusion();
                       return true;
                     }),
      batch.records.end());
}

void NodeRegistry::Storage::TakeOneByOne(RunTotals& totals, const Str255& domain,
                                         const NodeBatch& batch) {
  for (const BatchRecord& record : batch.records) {
    const CarriedHosts hosts = CarriedHosts::At(batch.texts.get() + record.host);
    Take(totals, NodeAddress::FromKey(record.Key()), domain, hosts.host.View(),
         hosts.further.View());
  }
}

void NodeRegistry::Storage::TakeBatch(const Str255& domain, NodeBatch& batch) {
  in_order = false;
  taken += static_cast<std::int32_t>(batch.records.size());
  NodesOf(domain).AppendBatch(batch);
}

std::int32_t NodeRegistry::EntryCount() const {
  return storage_->every_offer_checked ? storage_->taken : storage_->Compact();
}

void NodeRegistry::Walk(const std::function<void(const NodeEntry&)>& action) const {
  WalkRange(0, EntryCount(), action);
}

void NodeRegistry::PutInOrder() const {
  Storage& s = *storage_;
  if (s.in_order) return;
  s.Compact();
  s.walk_order.clear();
  for (const DomainNodes& nodes : s.domains)
    s.walk_order.emplace_back(0, &nodes);
  // Domains as unsigned bytes, a prefix first.
  std::sort(s.walk_order.begin(), s.walk_order.end(), [](const auto& a, const auto& b) {
    return a.second->Domain().View() < b.second->Domain().View();
  });
  std::size_t first = 0;
  for (auto& [first_entry, nodes] : s.walk_order) {
    first_entry = first;
    first += nodes->Records().size();
  }
  s.in_order = true;
}

void NodeRegistry::WalkDomains(
    const std::function<void(const OwnedText& domain, std::int32_t count)>& action) const {
  PutInOrder();
  for (const auto& [first_entry, nodes] : storage_->walk_order) {
    if (!nodes->Records().empty()) {
      action(nodes->Domain(), static_cast<std::int32_t>(nodes->Records().size()));
    }
  }
}

void NodeRegistry::WalkRange(std::int32_t first, std::int32_t end,
                             const std::function<void(const NodeEntry&)>& action) const {
  PutInOrder();
  const Storage& s = *storage_;
  if (first < 0) first = 0;
  auto index = static_cast<std::size_t>(first);
  // The last domain whose entries begin at or before the first one asked for.
  auto domain = std::upper_bound(s.walk_order.begin(), s.walk_order.end(), index,
                                 [](std::size_t i, const auto& d) { return i < d.first; });
  if (domain == s.walk_order.begin()) return;
  unsigned char address[1 + kMaximumAddressLength];
  for (--domain; domain != s.walk_order.end() && static_cast<std::int64_t>(index) < end; ++domain) {
    const std::span<const NodeRecord> records = domain->second->Records();
    for (std::size_t at = index - domain->first;
         at < records.size() && static_cast<std::int64_t>(index) < end; ++at, ++index) {
      const NodeRecord& record = records[at];
      address[0] = static_cast<unsigned char>(
          FormatAddress(NodeAddress::FromKey(record.Key()), address + 1));
      const CarriedHosts hosts = CarriedHosts::At(record.host);
      action(NodeEntry{OwnedText(address), domain->second->Domain(), hosts.host, hosts.further});
    }
  }
}

}  // namespace vantrope
