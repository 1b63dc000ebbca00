#include "io/crc16.h"

#include <array>

namespace vantrope {
namespace {

constexpr std::uint16_t kPolynomial = 0x1021;
constexpr int kSlices = 8;

using Table = std::array<std::uint16_t, 256>;

// kTables[k][b]: the CRC, from 0, of the byte b followed by k zero bytes. A run of eight
// bytes then takes one look-up per byte, the look-ups independent of each other.
constexpr std::array<Table, kSlices> kTables = [] {
  std::array<Table, kSlices> tables{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    std::uint16_t crc = static_cast<std::uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ kPolynomial : crc << 1);
    }
    tables[0][byte] = crc;
  }
  for (int k = 1; k < kSlices; ++k) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      const std::uint16_t before = tables[k - 1][byte];
      tables[k][byte] = static_cast<std::uint16_t>((before << 8) ^ tables[0][before >> 8]);
    }
  }
  return tables;
}();

inline std::uint16_t UpdateByte(std::uint16_t crc, unsigned char byte) {
  return static_cast<std::uint16_t>((crc << 8) ^ kTables[0][(crc >> 8) ^ byte]);
}

}  // namespace

std::uint16_t UpdateCrc16(std::uint16_t crc, const unsigned char* bytes, std::size_t count) {
  // The register holds the CRC of what came before; folded into the next two bytes, the
  // eight bytes of a run are then independent look-ups.
  while (count >= kSlices) {
    const unsigned char* b = bytes;
    crc =
        static_cast<std::uint16_t>(kTables[7][b[0] ^ (crc >> 8)] ^ kTables[6][b[1] ^ (crc & 0xFF)] ^
                                   kTables[5][b[2]] ^ kTables[4][b[3]] ^ kTables[3][b[4]] ^
                                   kTables[2][b[5]] ^ kTables[1][b[6]] ^ kTables[0][b[7]]);
    bytes += kSlices;
    count -= kSlices;
  }
  for (; count > 0; --count)
    crc = UpdateByte(crc, *bytes++);
  return crc;
}

}  // namespace vantrope
