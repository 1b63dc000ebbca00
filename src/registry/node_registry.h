// NodeRegistry: the sorted, duplicate-free collection of the nodes the list readers
// offer, with the exclusion test and the run counters. Nodes are ordered by domain, then
// by address, address parts compared as numbers where both are numbers; the first offer
// of a node wins. The registry owns every entry and its texts.
#ifndef VANTROPE_REGISTRY_NODE_REGISTRY_H_
#define VANTROPE_REGISTRY_NODE_REGISTRY_H_

#include <cstddef>
#include <cstdint>
#include <functional>

#include "config/configuration.h"
#include "text/owned_text.h"
#include "text/str255.h"

namespace vantrope {

// One held node, as the writer sees it.
struct NodeEntry {
  OwnedText Address;
  OwnedText Domain;
  OwnedText Hostname;
};

class NodeRegistry {
 public:
  // The most entries a registry holds; one insertion more ends the run ("! too many nodes").
  static constexpr std::int32_t kMaximumEntries = 4194304;

  // excludes must outlive the registry; patterns appended to it later still count.
  explicit NodeRegistry(const ExcludeList& excludes);
  ~NodeRegistry();
  NodeRegistry(const NodeRegistry&) = delete;
  NodeRegistry& operator=(const NodeRegistry&) = delete;

  // Counts an excluded address, drops a node already held, inserts every other one at
  // its sorted place.
  void OfferNode(const Str255& address, const Str255& domain, const Str255& host);

  std::int32_t EntryCount() const;
  // Runs action for each entry from the first to the last.
  void Walk(const std::function<void(const NodeEntry&)>& action) const;
  // Frees every entry and its texts; the counters stay readable.
  void Release();

  // The run counters: every offer the readers made, and those refused by an exclusion.
  // Signed 32-bit counters that wrap around like the totals printed from them.
  void AddToTotalNodes(std::int32_t count) {
    total_nodes_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(total_nodes_) +
                                             static_cast<std::uint32_t>(count));
  }
  std::int32_t TotalNodes() const { return total_nodes_; }
  std::int32_t ExcludedNodes() const { return excluded_nodes_; }

  // For measurements: every byte the registry holds, and the part of it that is the
  // entries' own texts (each length + 1 bytes).
  std::size_t BytesReserved() const;
  std::size_t TextBytes() const;

 private:
  class Storage;

  const ExcludeList& excludes_;
  Storage* storage_;
  std::int32_t total_nodes_ = 0;
  std::int32_t excluded_nodes_ = 0;
};

}  // namespace vantrope

#endif  // VANTROPE_REGISTRY_NODE_REGISTRY_H_
