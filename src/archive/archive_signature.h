// What the first bytes of a list file say it is. FidoNet distributes lists packed, and a
// pattern such as "nodelist.*" matches the packed file as well as the text: a ZIP archive
// is read through its list member, the other packers FidoNet uses (ARC, ARJ, LHA/LZH,
// RAR) are recognised so that their bytes are never parsed as list lines.
#ifndef VANTROPE_ARCHIVE_ARCHIVE_SIGNATURE_H_
#define VANTROPE_ARCHIVE_ARCHIVE_SIGNATURE_H_

namespace vantrope {

enum class ListFileKind {
  kText,          // anything that is not recognised as an archive
  kZipArchive,    // "PK" 3 4 (a first member) or "PK" 5 6 (an archive without members)
  kOtherArchive,  // ARC, ARJ, LHA/LZH or RAR: cannot be unpacked here
};

// How many leading bytes ClassifyListStart needs to tell every kind apart.
constexpr long kListSignatureLength = 5;

// Classifies a file by its first count bytes (fewer than kListSignatureLength when the
// file is that short).
ListFileKind ClassifyListStart(const unsigned char* bytes, long count);

}  // namespace vantrope

#endif  // VANTROPE_ARCHIVE_ARCHIVE_SIGNATURE_H_
