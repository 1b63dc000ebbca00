// Address numbers: the zone, net, node and point numbers of a FidoNet address as the
// mailer reads them. One is a run of one or more ASCII digits whose value is at most
// 65535; it is written in plain decimal, without leading zeros.
#ifndef VANTROPE_TEXT_ADDRESS_NUMBER_H_
#define VANTROPE_TEXT_ADDRESS_NUMBER_H_

#include <string_view>

namespace vantrope {

// True when text is an address number; *plain is then its plain decimal form, a view
// into text ("0052" gives "52", "000" gives "0"). False for anything else: an empty
// text, a sign, a blank, a base prefix, a value above 65535. *plain is left alone then.
bool ParseAddressNumber(std::string_view text, std::string_view* plain);

}  // namespace vantrope

#endif  // VANTROPE_TEXT_ADDRESS_NUMBER_H_
