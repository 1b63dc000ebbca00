// FidoNet addresses as binkd's configuration writes them: the full form
// zone:net/node[.point][@domain] and the short forms net/node[.point], node[.point],
// /node and .point, whose missing parts binkd takes from its own first address. Also the
// test of a domain name that binkd can read at all.
#ifndef VANTROPE_CONFIG_BINKD_ADDRESS_H_
#define VANTROPE_CONFIG_BINKD_ADDRESS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrope {

// The parts an address word gives; absent parts are to be filled in. A missing point is
// point 0, the node itself (".0" is no point either), and is never filled in.
struct BinkdAddressWord {
  std::optional<std::uint16_t> zone;
  std::optional<std::uint16_t> net;
  std::optional<std::uint16_t> node;
  std::uint16_t point = 0;
  std::string domain;  // after "@"; empty when none is given
};

// True with *address for a word of one of the forms above, each number a FidoNet number
// (digits only, at most 65535) and the domain one that binkd reads. False for any other
// word; *address is then unspecified.
bool ParseBinkdAddress(std::string_view word, BinkdAddressWord* address);

// True when binkd reads name as a domain: an ASCII letter, then at most 31 ASCII letters,
// digits, ".", "-" and "_". binkd refuses its whole configuration over any other domain
// in an address.
bool IsBinkdDomainName(std::string_view name);

// Domains compared as binkd compares them: ASCII letters without regard to case.
bool SameBinkdDomain(std::string_view a, std::string_view b);

}  // namespace vantrope

#endif  // VANTROPE_CONFIG_BINKD_ADDRESS_H_
