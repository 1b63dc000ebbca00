// CRC-16/XMODEM (polynomial 0x1021, initial value 0, not reflected, no final XOR): the
// checksum FidoNet lists carry in their first line. Long runs are folded 64 bytes at a
// time with carry-less multiplication where the processor has it, everything else goes
// eight bytes at a time through eight tables; so checking a list costs little beside
// parsing it.
// CombineCrc16 joins the CRCs of stretches taken apart.
// Checked against the bit-by-bit definition by crc16_test.cc and the list fuzz targets;
// measured by bench/nodelist_bench.sh, whose list carries its true CRC.
#ifndef VANTROPE_IO_CRC16_H_
#define VANTROPE_IO_CRC16_H_

#include <cstddef>
#include <cstdint>

namespace vantrope {

// The CRC of the bytes seen so far (crc, 0 for none) followed by count more bytes.
std::uint16_t UpdateCrc16(std::uint16_t crc, const unsigned char* bytes, std::size_t count);

// The CRC of two texts one after the other, from the CRC of the first (first), the CRC of
// the second on its own (second, taken from 0) and the second's length: so stretches of a
// text may have their CRCs taken apart, on several threads, and joined in order.
std::uint16_t CombineCrc16(std::uint16_t first, std::uint16_t second, std::uint64_t second_length);

}  // namespace vantrope

#endif  // VANTROPE_IO_CRC16_H_
