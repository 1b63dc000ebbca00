#include "registry/node_registry.h"

#include <vector>

#include "registry/node_order.h"
#include "text/runtime_error.h"
#include "text/text_utils.h"
#include "text/wildcard_match.h"

namespace vantrope {

// A plain sorted vector; replaced by the keyed, blocked storage.
class NodeRegistry::Storage {
 public:
  TextArena texts;
  std::vector<NodeEntry> entries;
};

namespace {

bool IsExcluded(const ExcludeList& excludes, const Str255& address) {
  for (const OwnedText& owned : excludes.Patterns()) {
    const Str255 pattern = owned.ToStr255();
    if (HasWildcards(pattern) ? WildcardMatch(address, pattern) : address == pattern) return true;
  }
  return false;
}

}  // namespace

NodeRegistry::NodeRegistry(const ExcludeList& excludes)
    : excludes_(excludes), storage_(new Storage) {}

NodeRegistry::~NodeRegistry() {
  delete storage_;
}

void NodeRegistry::OfferNode(const Str255& address, const Str255& domain, const Str255& host) {
  if (IsExcluded(excludes_, address)) {
    ++excluded_nodes_;
    return;
  }
  std::vector<NodeEntry>& entries = storage_->entries;
  int low = 0;
  int high = static_cast<int>(entries.size()) - 1;
  bool found = false;
  while (low <= high) {
    const int mid = (low + high) / 2;
    const int c = CompareNodes(entries[mid].Domain.ToStr255(), entries[mid].Address.ToStr255(),
                               domain, address);
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
      if (c == 0) {
        found = true;
        low = mid;
      }
    }
  }
  if (found) return;
  if (static_cast<std::int32_t>(entries.size()) >= kMaximumEntries) FailTooManyNodes();
  NodeEntry entry{MakeOwnedText(storage_->texts, address), MakeOwnedText(storage_->texts, domain),
                  MakeOwnedText(storage_->texts, host)};
  entries.insert(entries.begin() + low, entry);
}

std::int32_t NodeRegistry::EntryCount() const {
  return static_cast<std::int32_t>(storage_->entries.size());
}

void NodeRegistry::Walk(const std::function<void(const NodeEntry&)>& action) const {
  for (const NodeEntry& entry : storage_->entries)
    action(entry);
}

void NodeRegistry::Release() {
  storage_->entries.clear();
  storage_->entries.shrink_to_fit();
  storage_->texts.Release();
}

}  // namespace vantrope
