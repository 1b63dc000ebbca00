/*
 * Builds small ZIP archives in memory, runs FindListMember over them and compares the result with
 * what was put in, or expects a refusal. The tests go through Find, which fails on a read outside
 * the archive's bytes whether or not a member is found. BuildZip reports where the headers, data,
 * central entries and end record lie, and the tests use these places both as expected values and
 * as spots to damage. The damaged archives start from one that is otherwise acceptable, so a
 * refusal can be laid to the damage.
 */
#include "archive/zip_archive.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/zip_test_support.h"

namespace vantrope {
namespace {

using zip_test::BuildZip;
using zip_test::BuiltZip;
using zip_test::ExtraItem;
using zip_test::InputLog;
using zip_test::MemberLayout;
using zip_test::MemoryInput;
using zip_test::Put16;
using zip_test::Put32;
namespace central = zip_test::central;
namespace local = zip_test::local;
namespace end = zip_test::end;

// Letters that step by 7 through the alphabet from seed: Text(3, 1) is "bip". As 7 and 26 share no
// factor, all 26 letters come before a repeat. Lower case can never spell a "PK" signature, so
// list data and comments hold none by chance.
std::string Text(std::size_t size, char seed) {
  std::string text;
  for (std::size_t i = 0; i < size; ++i)
    text += static_cast<char>('a' + (seed + i * 7) % 26);
  return text;
}

// Finds the list member of bytes; every read must stay inside them.
bool Find(const std::string& bytes, ZipMember* member) {
  InputLog log;
  MemoryInput input(bytes, &log);
  const bool found = FindListMember(input, member);
  EXPECT_EQ(log.out_of_range_reads, 0);
  return found;
}

TEST(ZipArchiveTest, TakesTheLargestFileMemberAndTheFirstOfEqualOnes) {
  struct Row {
    const char* description;
    std::vector<MemberLayout> members;
    std::size_t expected;
  };
  // The sizes decide, down to 900 against 899, and the order only breaks ties. The row of empty
  // files rests on the found flag in FindListMember: 0 > 0 is false, so size alone would never
  // pick the first one.
  const std::vector<Row> rows = {
      {"one member", {{"NODELIST.178", Text(900, 1)}}, 0},
      {"the list after its description",
       {{"FILE_ID.DIZ", Text(40, 2)}, {"NODELIST.178", Text(900, 1)}},
       1},
      {"the list before a smaller member",
       {{"NODELIST.178", Text(900, 1)}, {"README", Text(899, 3)}},
       0},
      {"equal sizes", {{"A", Text(500, 1)}, {"B", Text(500, 2)}, {"C", Text(500, 3)}}, 0},
      {"a folder is never taken, whatever size it claims",
       {{"NODELIST/", Text(5000, 1)}, {"NODELIST/NODELIST.178", Text(900, 2)}},
       1},
      {"a name without bytes is a file", {{"", Text(700, 1)}, {"x", Text(600, 2)}}, 0},
      {"only empty files", {{"a", ""}, {"b", ""}}, 0},
      {"stored and deflated mixed",
       {{"small", Text(100, 1), ZipMember::kDeflated},
        {"large", Text(3000, 2), ZipMember::kStored}},
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.description);
    const BuiltZip zip = BuildZip(row.members);
    ZipMember member;
    ASSERT_TRUE(Find(zip.bytes, &member));
    const MemberLayout& expected = row.members[row.expected];
    EXPECT_EQ(member.method, expected.method);
    EXPECT_EQ(member.uncompressed_size, expected.data.size());
    EXPECT_EQ(member.crc32, zip_test::Crc32(expected.data));
    EXPECT_EQ(member.data_offset, zip.data_offsets[row.expected]);
    // No row asks for a data descriptor, so the packed data ends where the next local header
    // starts or, for the last member, where the central directory starts.
    const std::size_t packed_end = row.expected + 1 < row.members.size()
                                       ? zip.local_headers[row.expected + 1]
                                       : zip.central_entries[0];
    EXPECT_EQ(member.compressed_size, packed_end - member.data_offset);
  }
}

TEST(ZipArchiveTest, SizesComeFromTheCentralDirectory) {
  // A streaming writer leaves zeros in the local header and puts a data descriptor
  // after the data.
  const std::string list = Text(2000, 4);
  const BuiltZip zip =
      BuildZip({{"NODELIST.178", list, ZipMember::kDeflated, zip_test::kDataDescriptorFlag}});
  ZipMember member;
  ASSERT_TRUE(Find(zip.bytes, &member));
  EXPECT_EQ(member.uncompressed_size, list.size());
  EXPECT_EQ(member.crc32, zip_test::Crc32(list));
  EXPECT_EQ(member.compressed_size, zip_test::Deflate(list).size());
}

TEST(ZipArchiveTest, FindsTheEndRecordBehindAnyComment) {
  // 65535 is the longest comment a 16-bit length can declare. The end record then starts 22 +
  // 65535 = 65557 bytes before the file's end, at the first byte of the tail FindEndRecord reads,
  // which is the last place it tries.
  for (const std::size_t comment_size : {std::size_t{0}, std::size_t{1}, std::size_t{65535}}) {
    SCOPED_TRACE(comment_size);
    // A comment that holds an end record signature of its own does not mislead the
    // search: that record's comment would not fit in the file.
    std::string comment = Text(comment_size, 5);
    // The false signature sits 22 bytes from the end, the first place tried. Its length field
    // falls on two letters of at least 0x61 each, so it declares at least 0x6161 = 24929 bytes
    // where 0 remain, and the search goes on.
    if (comment_size >= 22) comment.replace(comment_size - 22, 4, "PK\5\6");
    const BuiltZip zip = BuildZip({{"NODELIST.178", Text(900, 1)}}, comment);
    ZipMember member;
    EXPECT_TRUE(Find(zip.bytes, &member));
  }
}

TEST(ZipArchiveTest, RefusesWhatItCannotReadSafely) {
  // The base archive holds a description and the list; each row damages one thing.
  const std::vector<MemberLayout> base = {{"FILE_ID.DIZ", Text(40, 2)},
                                          {"NODELIST.178", Text(900, 1)}};
  struct Row {
    const char* description;
    std::function<std::string()> make;
  };
  // Patches the bytes after building, so the other records keep describing the undamaged archive.
  // The returned function holds its own copies of base and damage, because it runs later, when the
  // argument damage refers to may be gone.
  auto damaged = [&base](const std::function<void(BuiltZip&)>& damage) {
    return [base, damage] {
      BuiltZip zip = BuildZip(base);
      damage(zip);
      return zip.bytes;
    };
  };
  // Changes the layout before building, so the archive is laid out around the new extra field and
  // only that field is at fault. The item cut to 6 bytes has a 4-byte header that declares 3 bytes
  // of data where 2 are left.
  auto with_list = [&base](const std::function<void(MemberLayout&)>& change) {
    return [base, change] {
      std::vector<MemberLayout> members = base;
      change(members[1]);
      return BuildZip(members).bytes;
    };
  };
  const std::vector<Row> rows = {
      {"no member", [] { return BuildZip({}).bytes; }},
      {"folders only",
       [] {
         return BuildZip({{"a/", ""}, {"a/b/", ""}}).bytes;
       }},
      {"bzip2", damaged([](BuiltZip& z) {
         // Both headers name 12, so the refusal is for the method itself, not for a disagreement
         // between the headers.
         Put16(z.bytes, z.central_entries[1] + central::kMethod, 12);
         Put16(z.bytes, z.local_headers[1] + local::kMethod, 12);
       })},
      {"the local header names another method",
       damaged([](BuiltZip& z) { Put16(z.bytes, z.local_headers[1] + local::kMethod, 0); })},
      {"encrypted", damaged([](BuiltZip& z) {
         Put16(z.bytes, z.central_entries[1] + central::kFlags, 1);
         Put16(z.bytes, z.local_headers[1] + local::kFlags, 1);
       })},
      {"encrypted by the local header only",
       damaged([](BuiltZip& z) { Put16(z.bytes, z.local_headers[1] + local::kFlags, 1); })},
      {"strong encryption",
       damaged([](BuiltZip& z) { Put16(z.bytes, z.central_entries[1] + central::kFlags, 0x40); })},
      {"ZIP64 packed size", damaged([](BuiltZip& z) {
         Put32(z.bytes, z.central_entries[1] + central::kCompressedSize, 0xFFFFFFFF);
       })},
      {"ZIP64 unpacked size", damaged([](BuiltZip& z) {
         Put32(z.bytes, z.central_entries[1] + central::kUncompressedSize, 0xFFFFFFFF);
       })},
      {"ZIP64 local header offset", damaged([](BuiltZip& z) {
         Put32(z.bytes, z.central_entries[1] + central::kLocalOffset, 0xFFFFFFFF);
       })},
      {"ZIP64 sizes in the local header", damaged([](BuiltZip& z) {
         // The central sizes stay true, so IsReadableMember passes and ReadLocalHeader has to
         // notice the markers.
         Put32(z.bytes, z.local_headers[1] + local::kCompressedSize, 0xFFFFFFFF);
         Put32(z.bytes, z.local_headers[1] + local::kUncompressedSize, 0xFFFFFFFF);
       })},
      {"ZIP64 field in the central entry",
       with_list([](MemberLayout& m) { m.central_extra = ExtraItem(1, std::string(8, '\0')); })},
      {"ZIP64 field in the local header",
       with_list([](MemberLayout& m) { m.local_extra = ExtraItem(1, std::string(16, '\0')); })},
      {"ZIP64 field after another one", with_list([](MemberLayout& m) {
         // The first item takes 4 + 5 = 9 bytes, so the ZIP64 id is seen only if ScanExtraField
         // steps by item sizes to offset 9.
         m.central_extra = ExtraItem(0x5455, "\3\1\2\3\4") + ExtraItem(1, std::string(8, '\0'));
       })},
      {"an extra item that runs past its field",
       with_list([](MemberLayout& m) { m.central_extra = ExtraItem(0x5455, "abc").substr(0, 6); })},
      {"a stored member whose sizes differ", damaged([](BuiltZip& z) {
         // The list was deflated, so once both headers say stored, its packed size no longer
         // equals its 900 unpacked bytes.
         Put16(z.bytes, z.central_entries[1] + central::kMethod, 0);
         Put16(z.bytes, z.local_headers[1] + local::kMethod, 0);
       })},
      {"packed data that runs into the directory", damaged([](BuiltZip& z) {
         // One byte more than the room between the data's start and the directory; without the + 1
         // the data would just fit.
         Put32(z.bytes, z.central_entries[1] + central::kCompressedSize,
               static_cast<std::uint32_t>(z.central_entries[0] - z.data_offsets[1] + 1));
       })},
      {"a local header name that runs into the directory", damaged([](BuiltZip& z) {
         Put16(z.bytes, z.local_headers[1] + local::kNameLength, 0xFFFF);
       })},
      {"a local header extra field that runs past the file", damaged([](BuiltZip& z) {
         // The data's start is compared with the directory's offset before ScanExtraField is
         // called, so the false length never becomes a read.
         Put16(z.bytes, z.local_headers[1] + local::kExtraLength, 0xFFFF);
       })},
      {"a local header signature damaged",
       damaged([](BuiltZip& z) { z.bytes[z.local_headers[1] + 2] = 9; })},
      {"a local header offset inside the directory", damaged([](BuiltZip& z) {
         Put32(z.bytes, z.central_entries[1] + central::kLocalOffset,
               static_cast<std::uint32_t>(z.central_entries[0]));
       })},
      {"a local header offset past the file", damaged([](BuiltZip& z) {
         // This is not the ZIP64 marker, so it passes IsReadableMember and is stopped by the
         // comparison with the directory's offset.
         Put32(z.bytes, z.central_entries[1] + central::kLocalOffset, 0x7FFFFFFF);
       })},
      {"a central entry signature damaged",
       damaged([](BuiltZip& z) { z.bytes[z.central_entries[1] + 3] = 9; })},
      {"a central name that runs past the directory", damaged([](BuiltZip& z) {
         // The entry's End() then lies beyond directory_end, which ReadCentralEntry checks before
         // IsFolder reads the last byte of the name.
         Put16(z.bytes, z.central_entries[1] + central::kNameLength, 0xFFFF);
       })},
      {"a central extra field that runs past the directory", damaged([](BuiltZip& z) {
         Put16(z.bytes, z.central_entries[1] + central::kExtraLength, 1000);
       })},
      {"fewer entries than the directory holds", damaged([](BuiltZip& z) {
         // Both counts change together, or the check that they are equal would refuse the archive
         // first. The walk reads one entry and stops short of directory_end.
         Put16(z.bytes, z.end_record + end::kEntriesOnDisk, 1);
         Put16(z.bytes, z.end_record + end::kEntries, 1);
       })},
      {"more entries than the directory holds", damaged([](BuiltZip& z) {
         // The third entry would start at directory_end, where 0 bytes remain for its 46-byte
         // header.
         Put16(z.bytes, z.end_record + end::kEntriesOnDisk, 3);
         Put16(z.bytes, z.end_record + end::kEntries, 3);
       })},
      {"a directory offset one byte off", damaged([](BuiltZip& z) {
         Put32(z.bytes, z.end_record + end::kDirectoryOffset,
               static_cast<std::uint32_t>(z.central_entries[0] + 1));
       })},
      {"a directory that runs into the end record", damaged([](BuiltZip& z) {
         // The stretch from the first central entry to the end record, plus 1, puts directory_end
         // one byte past end.position.
         Put32(z.bytes, z.end_record + end::kDirectorySize,
               static_cast<std::uint32_t>(z.end_record - z.central_entries[0] + 1));
       })},
      {"a directory cut short", damaged([](BuiltZip& z) { z.bytes.erase(z.end_record - 10, 10); })},
      {"ZIP64 directory offset", damaged([](BuiltZip& z) {
         Put32(z.bytes, z.end_record + end::kDirectoryOffset, 0xFFFFFFFF);
       })},
      {"ZIP64 directory size", damaged([](BuiltZip& z) {
         Put32(z.bytes, z.end_record + end::kDirectorySize, 0xFFFFFFFF);
       })},
      {"a split archive",
       damaged([](BuiltZip& z) { Put16(z.bytes, z.end_record + end::kDisk, 1); })},
      {"a directory on another disk",
       damaged([](BuiltZip& z) { Put16(z.bytes, z.end_record + end::kDirectoryDisk, 1); })},
      {"entries on this disk differ from all entries",
       damaged([](BuiltZip& z) { Put16(z.bytes, z.end_record + end::kEntriesOnDisk, 1); })},
      {"an end record comment longer than the file",
       damaged([](BuiltZip& z) { Put16(z.bytes, z.end_record + end::kCommentLength, 1); })},
      {"no end record", damaged([](BuiltZip& z) { z.bytes.resize(z.end_record + 21); })},
      {"a file shorter than an end record", [] { return std::string("PK\3\4\0\0\0", 7); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.description);
    ZipMember member;
    EXPECT_FALSE(Find(row.make(), &member));
  }
}

TEST(ZipArchiveTest, NeverReadsOutsideADamagedArchive) {
  std::vector<MemberLayout> members = {
      {"FILE_ID.DIZ", Text(40, 2)},
      {"NODELIST.178", Text(900, 1), ZipMember::kDeflated, zip_test::kDataDescriptorFlag},
      {"empty/", ""}};
  members[1].central_extra = ExtraItem(0x5455, "\1\2\3\4\5");
  const std::string bytes = BuildZip(members, "comment").bytes;
  ZipMember member;
  // Every shorter file lacks its end record.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    // A cut within the 7-byte comment leaves the end record itself whole, but the comment it
    // declares no longer fits, so it is refused as well.
    EXPECT_FALSE(Find(bytes.substr(0, size), &member)) << "cut at " << size;
  }
  // Any one byte changed: found or refused, but always within the file.
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    // In a length, count or offset these give a zero, a large and the largest byte. Some changes
    // leave the archive acceptable: 0x00 over a zero alters nothing, and FindListMember does not
    // read the packed data.
    for (const unsigned char value : {0x00, 0x7F, 0xFF}) {
      std::string changed = bytes;
      changed[at] = static_cast<char>(value);
      Find(changed, &member);
    }
  }
}

}  // namespace
}  // namespace vantrope
