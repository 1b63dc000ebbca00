#include "lists/flag_marks.h"

#include <bit>
#include <cstdint>

#include "text/byte_scan.h"

namespace vantrope {

FlagMarks::FlagMarks(std::string_view flags) : flags_(flags) {
  const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(flags.data());
  const std::size_t size = flags.size();
  std::size_t at = 0;
  // Sixteen or eight bytes at a time: most flags hold few "I"s, so most blocks have none to
  // look at.
#ifdef VANTROPE_BYTE_SCAN_SSE2
  if (size >= 16) {
    for (std::size_t base = 0; base < size; base += 16) {
      unsigned mask;
      if (size - base >= 16) {
        mask = EqualBits(LoadBlock(bytes + base), 'I');
      } else {
        // The last sixteen bytes, less those the block before looked at.
        const std::size_t last = size - 16;
        mask = EqualBits(LoadBlock(bytes + last), 'I') >> (base - last);
      }
      for (; mask != 0; mask &= mask - 1)
        NoteI(base + static_cast<unsigned>(std::countr_zero(mask)));
    }
    return;
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kIs = EveryByte('I');
    for (; size - at >= 8; at += 8) {
      for (std::uint64_t mask = ZeroBytes(LoadWord(bytes + at) ^ kIs); mask != 0;
           mask &= mask - 1) {
        NoteI(at + static_cast<std::size_t>(FirstMarkedByte(mask)));
      }
    }
  }
  for (; at < size; ++at) {
    if (bytes[at] == 'I') NoteI(at);
  }
}

void FlagMarks::NoteI(std::size_t at) {
  const std::string_view rest = flags_.substr(at + 1);
  if (rest.starts_with("BN")) {
    if (ibn_mention_ == kAbsent) {
      ibn_mention_ = at;
    } else {
      repeated_ = true;
    }
    if (ibn_flag_ == kAbsent && rest.size() > 2 && rest[2] == ':') ibn_flag_ = at;
  } else if (rest.starts_with("NA:")) {
    if (ina_flag_ == kAbsent) {
      ina_flag_ = at;
    } else {
      repeated_ = true;
    }
  } else if (ip_flag_ == kAbsent && rest.starts_with("P:")) {
    ip_flag_ = at;
  }
}

}  // namespace vantrope
