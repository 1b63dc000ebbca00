// DomainTable: one OwnedText for each distinct domain the registry holds, found again by
// its text. Nodes of one list share their domain, so each entry keeps a small number in
// place of a copy of it.
#ifndef VANTROPE_REGISTRY_DOMAIN_TABLE_H_
#define VANTROPE_REGISTRY_DOMAIN_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "registry/owned_text.h"
#include "text/str255.h"

namespace vantrope {

class DomainTable {
 public:
  static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;

  // The number of the domain with exactly these bytes, or kAbsent.
  std::uint32_t Find(const Str255& domain) const;
  // Adds a domain that Find does not know; its text goes into arena. Its number.
  std::uint32_t Add(TextArena& arena, const Str255& domain);

  const OwnedText& Text(std::uint32_t number) const { return texts_[number]; }

  std::size_t BytesReserved() const;

 private:
  std::vector<OwnedText> texts_;
  // Keys view the texts in the arena, which never move.
  std::unordered_map<std::string_view, std::uint32_t> numbers_;
  // Offers come list by list, so the domain asked for last is nearly always the next one.
  mutable std::uint32_t last_found_ = kAbsent;
};

}  // namespace vantrope

#endif  // VANTROPE_REGISTRY_DOMAIN_TABLE_H_
