/*
 * Runs ClassifyListStart over one table of file beginnings, setting signatures beside near misses
 * such as a wrong letter case or a method byte just out of range, so a check made looser or
 * tighter fails on its own row.
 */
#include "archive/archive_signature.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrope {
namespace {

TEST(ArchiveSignatureTest, TellsArchivesFromText) {
  struct Row {
    std::string start;
    ListFileKind expected;
  };
  // Starts holding a NUL byte are given an explicit length, because a bare literal ends at its
  // first NUL: "\x1A\0" would shrink to one byte and no longer try method 0.
  const std::vector<Row> rows = {
      {std::string("PK\3\4\x14\0", 6), ListFileKind::kZipArchive},
      {std::string("PK\5\6\0\0", 6), ListFileKind::kZipArchive},  // no members
      {std::string("PK\3\4", 4), ListFileKind::kZipArchive},
      {std::string("PK\1\2\0", 5), ListFileKind::kText},
      {"PK\3", ListFileKind::kText},
      {"pk\3\4x", ListFileKind::kText},
      {"\x1A\x01", ListFileKind::kOtherArchive},  // ARC, the lowest method
      {"\x1A\x08NODELIST", ListFileKind::kOtherArchive},
      {"\x1A\x14", ListFileKind::kOtherArchive},  // ARC, the highest method
      {"\x1A\x15", ListFileKind::kText},
      {std::string("\x1A\0", 2), ListFileKind::kText},
      {"\x1A", ListFileKind::kText},
      {std::string("\x60\xEA\x29\x00", 4), ListFileKind::kOtherArchive},  // ARJ
      {"\x60\xEB", ListFileKind::kText},
      {"\x25\xC1-lh5-", ListFileKind::kOtherArchive},  // LHA
      {"\x25\xC1-lh", ListFileKind::kOtherArchive},
      {"\x25\xC1-lz5-", ListFileKind::kText},
      {"-lh5-", ListFileKind::kText},
      {std::string("Rar!\x1A\x07\x00", 7), ListFileKind::kOtherArchive},
      {"Rar!\x1A", ListFileKind::kOtherArchive},
      {"Rar! and more", ListFileKind::kText},
      {";A FidoNet Nodelist for Friday", ListFileKind::kText},
      {",1,Sys,City,Op,000-0-0-0-0,300,IBN", ListFileKind::kText},
      {"", ListFileKind::kText},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.start));
    // Capped as the callers cap it: the 7 bytes of "\x25\xC1-lh5-" count as 5, ending right after
    // "-lh", while shorter starts keep their own size, down to 0.
    const long count = static_cast<long>(
        row.start.size() < kListSignatureLength ? row.start.size() : kListSignatureLength);
    EXPECT_EQ(ClassifyListStart(reinterpret_cast<const unsigned char*>(row.start.data()), count),
              row.expected);
  }
}

}  // namespace
}  // namespace vantrope
