#include "text/address_number.h"

namespace vantrope {

bool ParseAddressNumber(std::string_view text, std::uint16_t* value) {
  if (text.empty()) return false;
  std::uint32_t number = 0;
  for (const char byte : text) {
    const std::uint32_t digit = static_cast<unsigned char>(byte) - std::uint32_t{'0'};
    if (digit > 9) return false;
    number = number * 10 + digit;
    // Leading zeros keep it at 0; past 65535 it can only grow.
    if (number > 65535) return false;
  }
  *value = static_cast<std::uint16_t>(number);
  return true;
}

}  // namespace vantrope
