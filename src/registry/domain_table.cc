/*
 * Numbers each domain by its place in texts_ and finds it again through a map keyed by text. Find
 * tries the number last found or added before it hashes anything. Add makes no search, so Find
 * must have given kAbsent first.
 */
#include "registry/domain_table.h"

namespace vantrope {

std::uint32_t DomainTable::Find(const Str255& domain) const {
  if (last_found_ != kAbsent && texts_[last_found_].View() == domain.View()) return last_found_;
  const auto found = numbers_.find(domain.View());
  if (found == numbers_.end()) return kAbsent;
  last_found_ = found->second;
  return last_found_;
}

std::uint32_t DomainTable::Add(TextArena& arena, const Str255& domain) {
  const std::uint32_t number = static_cast<std::uint32_t>(texts_.size());
  texts_.push_back(MakeOwnedText(arena, domain));
  // For a duplicate, emplace would keep the old number while last_found_ took the new one.
  numbers_.emplace(texts_.back().View(), number);
  last_found_ = number;
  return number;
}

std::size_t DomainTable::BytesReserved() const {
  // The map's nodes and buckets, roughly: one node per domain and a bucket pointer each.
  return texts_.capacity() * sizeof(OwnedText) +
         numbers_.size() * (sizeof(std::string_view) + sizeof(std::uint32_t) + 2 * sizeof(void*)) +
         numbers_.bucket_count() * sizeof(void*);
}

}  // namespace vantrope
