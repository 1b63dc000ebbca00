#include "text/address_number.h"

namespace vantrope {

bool ParseAddressNumber(std::string_view text, std::string_view* plain) {
  std::size_t first = 0;  // the first digit that is not a leading zero, or the last one
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
    if (digit > 9) return false;
    if (first == i && digit == 0 && i + 1 < text.size()) ++first;
  }
  if (i == 0) return false;
  const std::string_view number = text.substr(first);
  // Five digits reach 99999: those above 65535 compare above it as texts.
  if (number.size() > 5 || (number.size() == 5 && number > "65535")) return false;
  *plain = number;
  return true;
}

}  // namespace vantrope
