#include "lists/list_line.h"

#include <bit>

#include "text/byte_scan.h"

namespace vantrope {

ListLine::ListLine(std::string_view text) : text_(text) {
  const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t at = 0;
  int count = 0;
  // Eight bytes at a time: a mask with the high bit of every byte that is a comma, whose
  // set bits are then taken in order. A byte loop would branch at every comma, which the
  // processor cannot foresee in a line of many short fields.
#ifdef VANTROPE_BYTE_SCAN_SSE2
  for (; size - at >= 16; at += 16) {
    for (unsigned mask = EqualBits(LoadBlock(bytes + at), ','); mask != 0; mask &= mask - 1) {
      commas_[count] =
          static_cast<std::uint32_t>(at + static_cast<unsigned>(std::countr_zero(mask)));
      if (++count == kIndexedCommas) {
        comma_count_ = count;
        return;
      }
    }
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kCommas = EveryByte(',');
    for (; size - at >= 8; at += 8) {
      std::uint64_t mask = ZeroBytes(LoadWord(bytes + at) ^ kCommas);
      while (mask != 0) {
        commas_[count] = static_cast<std::uint32_t>(at + FirstMarkedByte(mask));
        if (++count == kIndexedCommas) {
          comma_count_ = count;
          return;
        }
        mask &= mask - 1;
      }
    }
  }
  for (; at < size; ++at) {
    commas_[count] = static_cast<std::uint32_t>(at);
    count += bytes[at] == ',';
    if (count == kIndexedCommas) break;
  }
  comma_count_ = count;
}

std::string_view ListLine::Field(int index) const {
  if (index > comma_count_) return std::string_view();
  const std::size_t start = index == 0 ? 0 : commas_[index - 1] + std::size_t{1};
  const std::size_t end = index < comma_count_ ? commas_[index] : text_.size();
  return text_.substr(start, end - start);
}

std::string_view ListLine::FieldsFrom(int index) const {
  if (index > comma_count_) return std::string_view();
  return text_.substr(commas_[index - 1] + std::size_t{1});
}

}  // namespace vantrope
