// NodeRegistry: the duplicate-free collection of the nodes the list readers offer, with
// the exclusion test and the run counters (RunTotals). Nodes are walked in order of
// domain, then address (each part compared as a number); the first offer of a node wins.
// The registry owns every entry and its texts, and its own copy of the exclusion patterns.
// Checked against a plain model in the reference order of src/testing/node_order by
// node_registry_test.cc and fuzz/registry_fuzz.cc; measured by bench/node_registry_bench.cc
// and, in whole runs, bench/nodelist_bench.sh.
#ifndef VANTROPE_REGISTRY_NODE_REGISTRY_H_
#define VANTROPE_REGISTRY_NODE_REGISTRY_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "config/binkd_config.h"
#include "config/configuration.h"
#include "registry/node_address.h"
#include "registry/node_sort.h"
#include "registry/owned_text.h"
#include "registry/run_totals.h"
#include "text/str255.h"

namespace vantrope {

// One held node, as the writer sees it; its texts are valid during the walk's action.
// FurtherHosts: the node's hosts after Hostname, joined by ";", empty for most nodes,
// which have only the one.
struct NodeEntry {
  OwnedText Address;
  OwnedText Domain;
  OwnedText Hostname;
  OwnedText FurtherHosts;
};

// Offers made ready away from the registry (on a list's parsing threads), in the order
// they were made: each record's key (NodeAddress::Key) and hosts, found by their offset
// in texts and laid out as CarriedHosts, as everywhere in the registry.
struct NodeBatch {
  std::vector<BatchRecord> records;
  TextBlock texts;
};

class NodeRegistry {
 public:
  // The most entries a registry holds; one insertion more ends the run ("! too many nodes").
  static constexpr std::int32_t kMaximumEntries = 4194304;

  // Takes the exclusion patterns once: excludes is not read again after the registry is made.
  // An offer of a node that binkd (when given) defines with a host of its own is left out
  // and counted as excluded too; binkd must outlive the registry.
  explicit NodeRegistry(const ExcludeList& excludes, const BinkdConfiguration* binkd = nullptr);
  ~NodeRegistry();
  NodeRegistry(const NodeRegistry&) = delete;
  NodeRegistry& operator=(const NodeRegistry&) = delete;

  // Counts the offer; counts and drops an excluded address (matched as its text), drops a
  // node already held in that domain, holds every other one. further_hosts (the node's
  // hosts after host, joined by ";") is kept with the node.
  void OfferNode(const NodeAddress& address, const Str255& domain, const Str255& host,
                 const Str255& further_hosts = Str255());
  // Offers the records of batch, of one domain, with the outcome of offering them one
  // after another with OfferNode, and leaves batch empty. Where all are taken as they are,
  // the registry keeps the batch's records and texts rather than copying each.
  void OfferNodes(const Str255& domain, NodeBatch& batch);

  std::int32_t EntryCount() const;
  // Runs action for each entry from the first to the last. The entries are put in order
  // here, once for all the offers made since the last walk.
  void Walk(const std::function<void(const NodeEntry&)>& action) const;
  // Puts the entries in order, once for all the offers made since: what Walk does first.
  void PutInOrder() const;
  // Runs action for the entries numbered first to end - 1 in walking order (from 0). Once
  // PutInOrder has run since the last offer, several threads may walk at once.
  void WalkRange(std::int32_t first, std::int32_t end,
                 const std::function<void(const NodeEntry&)>& action) const;
  // Runs action for each domain that holds entries, in walking order, with the number of
  // its entries.
  void WalkDomains(
      const std::function<void(const OwnedText& domain, std::int32_t count)>& action) const;
  // Every offer made so far, and those refused by an exclusion.
  const RunTotals& Totals() const { return totals_; }

 private:
  class Storage;

  std::unique_ptr<Storage> storage_;
  RunTotals totals_;
};

}  // namespace vantrope

#endif  // VANTROPE_REGISTRY_NODE_REGISTRY_H_
