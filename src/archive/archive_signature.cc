#include "archive/archive_signature.h"

#include <cstring>

namespace vantrope {
namespace {

bool StartsWith(const unsigned char* bytes, long count, const char* signature, long length) {
  return count >= length && std::memcmp(bytes, signature, static_cast<std::size_t>(length)) == 0;
}

}  // namespace

ListFileKind ClassifyListStart(const unsigned char* bytes, long count) {
  if (StartsWith(bytes, count, "PK\3\4", 4) || StartsWith(bytes, count, "PK\5\6", 4)) {
    return ListFileKind::kZipArchive;
  }
  // ARC: a SUB byte, then the packing method of the first member (1 to 20).
  if (count >= 2 && bytes[0] == 26 && bytes[1] >= 1 && bytes[1] <= 20) {
    return ListFileKind::kOtherArchive;
  }
  if (StartsWith(bytes, count, "\x60\xEA", 2)) return ListFileKind::kOtherArchive;  // ARJ
  // LHA/LZH: header size and checksum, then the method, "-lh0-" to "-lh7-" and kin.
  if (count >= 5 && std::memcmp(bytes + 2, "-lh", 3) == 0) return ListFileKind::kOtherArchive;
  if (StartsWith(bytes, count, "Rar!\x1A", 5)) return ListFileKind::kOtherArchive;
  return ListFileKind::kText;
}

}  // namespace vantrope
