#include "lists/flag_marks.h"

#include <bit>
#include <cstdint>

#include "text/byte_scan.h"

namespace vantrope {

namespace {

// Up to three bytes packed into a number, the first lowest, as NoteI compares them.
constexpr std::uint32_t Packed(std::string_view bytes) {
  std::uint32_t packed = 0;
  for (std::size_t k = 0; k < bytes.size(); ++k)
    packed |= std::uint32_t{static_cast<unsigned char>(bytes[k])} << (8 * k);
  return packed;
}

constexpr std::uint32_t kTwoBytes = 0xFFFF;

}  // namespace

bool MayMentionIbn(std::string_view text) {
#ifdef VANTROPE_BYTE_SCAN_SSE2
  // Sixteen places at a time from the end, each tested for the three bytes that would
  // start there; the last block tested, at the line's start, overlaps the one after it. A
  // line shorter than eighteen bytes is left to the plain search.
  const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  if (size >= 18) {
    for (std::size_t start = size - 18;; start = start >= 16 ? start - 16 : 0) {
      if ((EqualBits(LoadBlock(bytes + start), 'I') & EqualBits(LoadBlock(bytes + start + 1), 'B') &
           EqualBits(LoadBlock(bytes + start + 2), 'N')) != 0) {
        return true;
      }
      if (start == 0) return false;
    }
  }
#endif
  return text.find("IBN") != std::string_view::npos;
}

// Inlined into the pass: it runs for every "I" of every line's flags, too often for a call
// each (bench/README.md).
[[gnu::always_inline]] inline void FlagMarks::NoteI(std::size_t at) {
  // The (up to) three bytes after the "I" as one number, a zero for each missing byte:
  // every byte compared below is no zero, so a missing one never matches.
  const unsigned char* const after = reinterpret_cast<const unsigned char*>(flags_.data()) + at + 1;
  const std::size_t left = flags_.size() - at - 1;
  std::uint32_t next = 0;
  if (left >= 3) {
    next = after[0] | std::uint32_t{after[1]} << 8 | std::uint32_t{after[2]} << 16;
  } else {
    for (std::size_t k = 0; k < left; ++k)
      next |= std::uint32_t{after[k]} << (8 * k);
  }
  if ((next & kTwoBytes) == Packed("BN")) {
    if (ibn_mention_ == kAbsent) {
      ibn_mention_ = at;
    } else {
      repeated_ = true;
    }
    if (ibn_flag_ == kAbsent && next == Packed("BN:")) ibn_flag_ = at;
  } else if (next == Packed("NA:")) {
    if (ina_flag_ == kAbsent) {
      ina_flag_ = at;
    } else {
      repeated_ = true;
    }
  } else if (ip_flag_ == kAbsent && (next & kTwoBytes) == Packed("P:")) {
    ip_flag_ = at;
  }
}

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

}  // namespace vantrope
