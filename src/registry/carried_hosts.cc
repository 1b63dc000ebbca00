/*
 * Writes a node's two host texts in the length-prefixed layout that CarriedHosts::At reads, into
 * the arena or at the end of a growing byte vector.
 */
#include "registry/carried_hosts.h"

namespace vantrope {

const unsigned char* KeepCarriedHosts(TextArena& arena, std::string_view host,
                                      std::string_view further) {
  unsigned char* const copy = arena.Room(host.size() + further.size() + 2);
  PutText(PutText(copy, host), further);
  return copy;
}

std::uint32_t AppendCarriedHosts(std::vector<unsigned char>& bytes, std::string_view host,
                                 std::string_view further) {
  // An offset, not an address: a later append may move the vector's bytes.
  const auto offset = static_cast<std::uint32_t>(bytes.size());
  for (const std::string_view text : {host, further}) {
    bytes.push_back(static_cast<unsigned char>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
  }
  return offset;
}

}  // namespace vantrope
