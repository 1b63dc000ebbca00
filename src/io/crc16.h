// CRC-16/XMODEM (polynomial 0x1021, initial value 0, not reflected, no final XOR): the
// checksum FidoNet lists carry in their first line. Long runs are folded with carry-less
// multiplication where the processor has it (blocks of sixteen bytes, four of them 64
// bytes apart at each step), everything else goes eight bytes at a time through eight
// tables; so checking a list costs little beside parsing it.
// CombineCrc16 joins the CRCs of stretches taken apart; GatheredCrc16 takes many short
// pieces together.
// Checked against the bit-by-bit definition by crc16_test.cc and the list fuzz targets;
// measured by bench/nodelist_bench.sh, whose list carries its true CRC.
#ifndef VANTROPE_IO_CRC16_H_
#define VANTROPE_IO_CRC16_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vantrope {

// The CRC of the bytes seen so far (crc, 0 for none) followed by count more bytes.
std::uint16_t UpdateCrc16(std::uint16_t crc, const unsigned char* bytes, std::size_t count);

// The CRC of two texts one after the other, from the CRC of the first (first), the CRC of
// the second on its own (second, taken from 0) and the second's length: so stretches of a
// text may have their CRCs taken apart, on several threads, and joined in order.
std::uint16_t CombineCrc16(std::uint16_t first, std::uint16_t second, std::uint64_t second_length);

// A CRC taken of pieces one after another. Short pieces (the lines of a list broken by a
// lone LF or CR, and the CR LF counted for each break, a few dozen bytes at a time) are
// gathered and go in together: the CRC takes long runs far faster than such pieces.
class GatheredCrc16 {
 public:
  explicit GatheredCrc16(std::uint16_t crc = 0) : crc_(crc) {}

  // Starts again from crc, what was gathered left out.
  void Reset(std::uint16_t crc = 0) {
    crc_ = crc;
    count_ = 0;
  }

  void Add(const unsigned char* bytes, std::size_t count) {
    if (count_ + count > kRoom) TakeGathered();
    if (count >= kRoom) {
      crc_ = UpdateCrc16(crc_, bytes, count);
      return;
    }
    std::memcpy(gathered_ + count_, bytes, count);
    count_ += count;
  }
  // The CRC of every piece added.
  std::uint16_t Value() {
    TakeGathered();
    return crc_;
  }

 private:
  static constexpr std::size_t kRoom = 2048;

  void TakeGathered() {
    if (count_ == 0) return;
    crc_ = UpdateCrc16(crc_, gathered_, count_);
    count_ = 0;
  }

  std::uint16_t crc_;
  std::size_t count_ = 0;
  unsigned char gathered_[kRoom];
};

}  // namespace vantrope

#endif  // VANTROPE_IO_CRC16_H_
