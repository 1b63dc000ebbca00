// Address numbers: the zone, net, node and point numbers of a FidoNet address as the
// mailer reads them. One is a run of one or more ASCII digits whose value is at most
// 65535. This is the one reader of the numbers in list lines.
#ifndef VANTROPE_TEXT_ADDRESS_NUMBER_H_
#define VANTROPE_TEXT_ADDRESS_NUMBER_H_

#include <cstdint>
#include <string_view>

namespace vantrope {

// True with *value when text is an address number ("0052" gives 52). False for anything
// else: an empty text, a sign, a blank, a base prefix, a value above 65535; *value is
// left alone then.
bool ParseAddressNumber(std::string_view text, std::uint16_t* value);

}  // namespace vantrope

#endif  // VANTROPE_TEXT_ADDRESS_NUMBER_H_
