// CarriedHosts: the hosts of one node as they travel from a list's parsing to the registry
// and are kept there: the first host's text, and right after it the text of the further
// hosts, joined by ";" (empty for most nodes), each a length byte and then the bytes. The
// layout is written and read here only.
#ifndef VANTROPE_REGISTRY_CARRIED_HOSTS_H_
#define VANTROPE_REGISTRY_CARRIED_HOSTS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "registry/owned_text.h"

namespace vantrope {

struct CarriedHosts {
  OwnedText host;
  OwnedText further;

  // The two texts that start at block.
  static CarriedHosts At(const unsigned char* block) {
    const OwnedText host(block);
    return CarriedHosts{host, OwnedText(host.Bytes() + host.Length())};
  }
  // The bytes both take, from the first length byte to the end of further.
  std::size_t Size() const {
    return static_cast<std::size_t>(host.Length() + further.Length()) + 2;
  }
};

// A copy of host and further (each at most 255 bytes) kept by arena, as the first length
// byte's address.
const unsigned char* KeepCarriedHosts(TextArena& arena, std::string_view host,
                                      std::string_view further);
// host and further appended to bytes; the offset of the first length byte.
std::uint32_t AppendCarriedHosts(std::vector<unsigned char>& bytes, std::string_view host,
                                 std::string_view further);

}  // namespace vantrope

#endif  // VANTROPE_REGISTRY_CARRIED_HOSTS_H_
