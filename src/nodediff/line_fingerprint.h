// LineFingerprint: what tells two first lines of lists apart without holding either whole
// (a hostile file may be one line of a gigabyte): its first 255 bytes, its length and a
// 64-bit FNV-1a hash of all of it, taken a piece at a time.
#ifndef VANTROPE_NODEDIFF_LINE_FINGERPRINT_H_
#define VANTROPE_NODEDIFF_LINE_FINGERPRINT_H_

#include <cstdint>
#include <string_view>

#include "text/str255.h"

namespace vantrope {

class LineFingerprint {
 public:
  void Add(std::string_view piece) {
    if (head_.Length() < Str255::kCapacity) head_.AppendBytes(piece.data(), piece.size());
    length_ += piece.size();
    for (const char byte : piece) {
      hash_ ^= static_cast<unsigned char>(byte);
      hash_ *= 0x100000001b3u;
    }
  }
  // The first 255 bytes, as the line rules read the line.
  const Str255& Head() const { return head_; }
  // The bytes added.
  std::uint64_t Length() const { return length_; }
  bool operator==(const LineFingerprint& other) const = default;

 private:
  Str255 head_;
  std::uint64_t length_ = 0;
  std::uint64_t hash_ = 0xcbf29ce484222325u;
};

}  // namespace vantrope

#endif  // VANTROPE_NODEDIFF_LINE_FINGERPRINT_H_
