#include "io/carried_crc.h"

#include <charconv>
#include <cstdint>
#include <system_error>

namespace vantrope {

bool ReadCarriedCrc(std::string_view first_line, std::uint16_t* crc) {
  if (first_line.empty() || first_line[0] != ';') return false;
  const std::size_t colon = first_line.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view digits = first_line.substr(colon + 1);
  while (!digits.empty() && digits.front() == ' ')
    digits.remove_prefix(1);
  while (!digits.empty() && digits.back() == ' ')
    digits.remove_suffix(1);
  // FidoNet writes the CRC with five digits, leading zeros and all.
  if (digits.size() != 5) return false;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Unsigned: no sign is taken, so all five bytes are digits exactly when all are read.
  if (error != std::errc() || end != digits.data() + digits.size() || value > 0xFFFF) {
    return false;
  }
  *crc = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace vantrope
