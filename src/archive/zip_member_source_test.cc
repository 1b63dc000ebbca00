/*
 * Runs ZipMemberSource over archives built in memory and compares the bytes, the last result of
 * Read and the answer of Close with what each archive should give. OpenMember looks up the list
 * member and hands the input to a source; ReadAll drains it directly, while two tests put a
 * LineReader in between. Damage comes from patched central directory fields, replaced packed
 * bytes, a low unpacking limit or an input told to fail. The InputLog must outlive the source,
 * since the tests read from it whether the input was closed and whether a read went out of range.
 */
#include "archive/zip_member_source.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "io/line_reader.h"
#include "testing/zip_test_support.h"

namespace vantrope {
namespace {

using zip_test::BuildZip;
using zip_test::BuiltZip;
using zip_test::InputLog;
using zip_test::MemberLayout;
using zip_test::MemoryInput;
using zip_test::Put32;
namespace central = zip_test::central;

// Nodelist-like lines with random host names, so that deflate packs them only to about
// a fifth.
std::string ListText(int lines) {
  std::string text;
  // The fixed seed gives the same text in every run, and a shorter text is the beginning of a
  // longer one.
  unsigned state = 12345;
  auto next = [&state] {
    state = state * 1103515245 + 12345;
    // The low bits of such a generator repeat after short periods, so only the upper ones are
    // used. The unsigned arithmetic may wrap without harm.
    return state >> 16;
  };
  for (int i = 0; i < lines; ++i) {
    std::string host;
    // The length is drawn once, before the letters: 6 to 15 of them.
    for (int length = 6 + next() % 10; length > 0; --length)
      host += "abcdefghijklmnopqrstuvwxyz0123456789"[next() % 36];
    text += ',';
    text += std::to_string(i);
    text += ",Sys_";
    text += std::to_string(next() % 99991);
    text += ",City,Op,000-0-0-0-0,300,IBN:";
    text += host;
    text += ".example.org\r\n";
  }
  return text;
}

// The list member of a one-member archive, ready to read.
std::unique_ptr<ZipMemberSource> OpenMember(
    const BuiltZip& zip, InputLog* log,
    std::uint64_t limit = ZipMemberSource::kMaximumUnpackedBytes, int failing_after = -1) {
  auto input = std::make_unique<MemoryInput>(zip.bytes, log);
  // Set before the lookup, so the lookup's own reads count towards failing_after. A negative value
  // leaves the input without this failure.
  if (failing_after >= 0) input->FailReadsAfter(failing_after);
  ZipMember member;
  // The input is destroyed here when the lookup fails, and no source is made.
  if (!FindListMember(*input, &member)) return nullptr;
  // The source gets the very input that served the lookup, so one log covers both.
  return std::make_unique<ZipMemberSource>(std::move(input), member, limit);
}

// What draining a source gave: the bytes of its positive results, joined in order.
struct Outcome {
  std::string bytes;
  long last = 1;  // the result that ended the reading: 0 or -1
};

// Calls Read until it returns 0 or less, using one buffer again and again. capacity has to be
// positive, because the source answers -1 to a capacity of 0.
Outcome ReadAll(ByteSource& source, long capacity) {
  Outcome outcome;
  std::vector<unsigned char> buffer(static_cast<std::size_t>(capacity));
  for (;;) {
    const long got = source.Read(buffer.data(), capacity);
    if (got <= 0) {
      outcome.last = got;
      return outcome;
    }
    // A larger result would claim bytes that the buffer cannot hold.
    EXPECT_LE(got, capacity);
    outcome.bytes.append(reinterpret_cast<const char*>(buffer.data()),
                         static_cast<std::size_t>(got));
  }
}

TEST(ZipMemberSourceTest, DeliversTheWholeMember) {
  const std::vector<std::string> texts = {ListText(15000), "one line", ""};
  // The long one spans several input and output buffers.
  ASSERT_GT(zip_test::Deflate(texts[0]).size(), std::size_t{2 * ZipMemberSource::kInputBufferSize});
  // Three texts, two methods, two flag values and two capacities make 24 archives, each read from
  // its start.
  for (const std::string& text : texts) {
    for (const std::uint16_t method : {ZipMember::kStored, ZipMember::kDeflated}) {
      // In the ZIP format this flag says that the CRC-32 and sizes follow the member's data rather
      // than standing in its local header. The outcome has to be the same either way.
      for (const std::uint16_t flags : {std::uint16_t{0}, zip_test::kDataDescriptorFlag}) {
        // A capacity of 7 makes inflate stop with input still waiting in stream_, which the next
        // Read must go on from before FillInput fetches more.
        for (const long capacity : {LineReader::kBufferSize, 7L}) {
          SCOPED_TRACE(testing::Message() << text.size() << " bytes, method " << method
                                          << ", flags " << flags << ", capacity " << capacity);
          InputLog log;
          auto source = OpenMember(BuildZip({{"NODELIST.178", text, method, flags}}), &log);
          ASSERT_NE(source, nullptr);
          const Outcome outcome = ReadAll(*source, capacity);
          EXPECT_EQ(outcome.last, 0);
          // A plain truth check keeps a mismatch from printing the whole text.
          EXPECT_TRUE(outcome.bytes == text);
          // ReadAll has already seen the 0, so CheckRest has nothing left to unpack and Close only
          // releases.
          EXPECT_TRUE(source->Close());
          EXPECT_TRUE(log.closed);
          EXPECT_EQ(log.out_of_range_reads, 0);
        }
      }
    }
  }
}

TEST(ZipMemberSourceTest, LinesComeThroughTheLineRules) {
  // The literal is split after the SUB because the "a" and "f" of "after" are hex digits and would
  // be taken into the escape. The 300 bytes of the first line come out as 255, and the second of
  // two LF bytes gives an empty line.
  const std::string text = std::string(300, 'x') + "\r\nsecond\rthird\n\nlast\x1A" + "after";
  // Declared before the reader, so that it is destroyed after the source the reader holds.
  InputLog log;
  LineReader list;
  list.OpenSource(OpenMember(BuildZip({{"NODELIST.178", text}}), &log));
  std::vector<std::string> lines;
  while (!list.EndOfInput())
    lines.push_back(list.ReadLine().ToString());
  EXPECT_EQ(lines,
            (std::vector<std::string>{std::string(255, 'x'), "second", "third", "", "last"}));
  EXPECT_FALSE(list.ReadFailed());
  // True needs a matching CRC-32 over the whole member, the bytes after the SUB included.
  EXPECT_TRUE(list.Close());
  EXPECT_TRUE(log.closed);
}

// Raw deflate data in two independent halves: the second starts at a byte boundary, so
// damaging its first block header leaves the first half intact.
std::string DeflateInHalves(const std::string& first, const std::string& second,
                            std::size_t* second_start) {
  // Zeroed allocator fields make zlib use its own allocation functions.
  z_stream stream{};
  // The negative window size must match the one ZipMemberSource gives to inflateInit2.
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound reckons with a single finishing call; the 64 bytes on top leave room for what the
  // flush between the halves adds.
  std::string packed(deflateBound(&stream, static_cast<uLong>(first.size() + second.size())) + 64,
                     '\0');
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(first.data()));
  stream.avail_in = static_cast<uInt>(first.size());
  // A full flush ends the block, fills up to a byte boundary and forgets the earlier data, so
  // nothing in the second half refers back to the first. total_out is then the offset where the
  // second half begins.
  deflate(&stream, Z_FULL_FLUSH);
  *second_start = stream.total_out;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(second.data()));
  stream.avail_in = static_cast<uInt>(second.size());
  deflate(&stream, Z_FINISH);
  // Without this cut the unused end of the buffer would count as packed bytes after the stream.
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

TEST(ZipMemberSourceTest, DamageFoundWhileReadingIsAReadFailure) {
  const std::string first = ListText(3000);
  const std::string second = ListText(2000);
  const std::string text = first + second;
  std::size_t second_start = 0;
  const std::string halves = DeflateInHalves(first, second, &second_start);
  std::string bad_block = halves;
  // The lowest bit of a block's first byte marks the final block and the next two hold its type.
  // Setting both type bits turns 0x05, for example, into 0x07, a reserved type that inflate
  // refuses.
  bad_block[second_start] = static_cast<char>(bad_block[second_start] | 0x06);  // block type 3
  const std::string packed = zip_test::Deflate(text);
  const std::string with_trailing_bytes = packed + "junk";
  const std::string nothing;

  struct Row {
    const char* description;
    std::uint16_t method;
    const std::string* packed;  // null: the method's own
    std::function<void(BuiltZip&)> damage;
    // The bytes delivered before the failure: text's first so many.
    std::size_t delivered;
  };
  // Makes a damage function that replaces one 32-bit field in the first member's central directory
  // entry with value(old field).
  auto set_central = [](std::size_t field,
                        const std::function<std::uint32_t(std::uint32_t)>& value) {
    return [field, value](BuiltZip& zip) {
      const std::size_t at = zip.central_entries[0] + field;
      // Without the step through unsigned char, a byte such as 0x90 could widen to 0xFFFFFF90 and
      // spoil the bytes above it.
      const auto byte = [&](int i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(zip.bytes[at + i]));
      };
      // ZIP fields are little-endian: the bytes 78 56 34 12 are put together as 0x12345678.
      Put32(zip.bytes, at, value(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24));
    };
  };
  const auto no_damage = [](BuiltZip&) {};
  // A wrong CRC-32 shows only in CheckComplete, after the whole text went out. With the size
  // lowered by 100, the source delivers that many bytes fewer, and then the one-byte probe finds
  // more data. With the size raised by 1 the stream ends first, and delivered_ falls one short.
  // The invalid block still lets the first half through, since bytes made before an inflate error
  // are delivered.
  const std::vector<Row> rows = {
      {"a wrong CRC, deflated", ZipMember::kDeflated, nullptr,
       set_central(central::kCrc, [](std::uint32_t crc) { return crc ^ 1; }), text.size()},
      {"a wrong CRC, stored", ZipMember::kStored, nullptr,
       set_central(central::kCrc, [](std::uint32_t crc) { return crc ^ 0x80000000; }), text.size()},
      {"an invalid block", ZipMember::kDeflated, &bad_block, no_damage, first.size()},
      {"packed data cut short", ZipMember::kDeflated, nullptr,
       set_central(central::kCompressedSize, [](std::uint32_t size) { return size - 100; }),
       std::string::npos},
      {"more data than the member's size", ZipMember::kDeflated, nullptr,
       set_central(central::kUncompressedSize, [](std::uint32_t size) { return size - 100; }),
       text.size() - 100},
      {"less data than the member's size", ZipMember::kDeflated, nullptr,
       set_central(central::kUncompressedSize, [](std::uint32_t size) { return size + 1; }),
       text.size()},
      {"packed bytes after the end of the stream", ZipMember::kDeflated, &with_trailing_bytes,
       no_damage, text.size()},
      {"no packed bytes at all", ZipMember::kDeflated, &nothing, no_damage, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.description);
    MemberLayout layout{"NODELIST.178", text, row.method};
    layout.packed_override = row.packed;
    BuiltZip zip = BuildZip({layout});
    // The finished archive is patched, so the set_central rows change the central directory entry
    // alone.
    row.damage(zip);
    InputLog log;
    auto source = OpenMember(zip, &log);
    ASSERT_NE(source, nullptr);
    const Outcome outcome = ReadAll(*source, LineReader::kBufferSize);
    EXPECT_EQ(outcome.last, -1);
    // How far inflate gets with the shortened data is not fixed, so this row asks only for a
    // proper beginning of the text.
    if (row.delivered == std::string::npos) {
      EXPECT_LT(outcome.bytes.size(), text.size());
      EXPECT_TRUE(text.compare(0, outcome.bytes.size(), outcome.bytes) == 0);
    } else {
      EXPECT_EQ(outcome.bytes.size(), row.delivered);
      EXPECT_TRUE(text.compare(0, row.delivered, outcome.bytes) == 0);
    }
    EXPECT_EQ(log.out_of_range_reads, 0);
  }
}

TEST(ZipMemberSourceTest, ClosingChecksWhatTheListLeftUnread) {
  // A list ends at its SUB byte; the member's damage may lie after it.
  const std::string list = ListText(2000) + "\x1A";
  const std::string rest = ListText(3000);
  std::size_t rest_start = 0;
  // The halves meet right behind the SUB, so the bad block header touches nothing that belongs to
  // the list.
  std::string bad_rest = DeflateInHalves(list, rest, &rest_start);
  bad_rest[rest_start] = static_cast<char>(bad_rest[rest_start] | 0x06);
  // All rows read their lines without a failure; closes is the answer expected from Close
  // afterwards.
  struct Row {
    const char* description;
    const std::string* packed;
    std::uint32_t crc_change;
    std::uint64_t limit;
    bool closes;
  };
  // In the last row the limit lies ten bytes beyond the SUB: the list fits under it, while the
  // unread rest does not.
  const std::vector<Row> rows = {
      {"a sound member", nullptr, 0, ZipMemberSource::kMaximumUnpackedBytes, true},
      {"a wrong CRC", nullptr, 1, ZipMemberSource::kMaximumUnpackedBytes, false},
      {"damage after the SUB", &bad_rest, 0, ZipMemberSource::kMaximumUnpackedBytes, false},
      {"more than the limit after the SUB", nullptr, 0, list.size() + 10, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.description);
    MemberLayout layout{"NODELIST.178", list + rest};
    layout.packed_override = row.packed;
    BuiltZip zip = BuildZip({layout});
    const std::size_t crc_at = zip.central_entries[0] + central::kCrc;
    // A crc_change of 0 leaves the byte as it is; 1 flips the lowest bit of the stored CRC-32.
    zip.bytes[crc_at] = static_cast<char>(zip.bytes[crc_at] ^ row.crc_change);
    InputLog log;
    LineReader file;
    file.OpenSource(OpenMember(zip, &log, row.limit));
    int lines = 0;
    while (!file.EndOfInput()) {
      file.ReadLine();
      ++lines;
    }
    // The SUB follows the last line break directly and adds no line of its own.
    EXPECT_EQ(lines, 2000);
    EXPECT_FALSE(file.ReadFailed());
    // Close reads on to the member's end through CheckRest, which is where the differences between
    // the rows show.
    EXPECT_EQ(file.Close(), row.closes);
    EXPECT_TRUE(log.closed);
  }
}

TEST(ZipMemberSourceTest, UnpacksNoMoreThanTheLimit) {
  const std::string zeros(4 << 20, '\0');  // packs to a few kilobytes
  for (const std::uint16_t method : {ZipMember::kStored, ZipMember::kDeflated}) {
    SCOPED_TRACE(method);
    const BuiltZip zip = BuildZip({{"NODELIST.178", zeros, method}});
    InputLog log;
    // The bound is 1048576 bytes, a quarter of the member. The source delivers exactly that many
    // and fails on the next Read.
    auto over = OpenMember(zip, &log, 1 << 20);
    const Outcome cut = ReadAll(*over, LineReader::kBufferSize);
    EXPECT_EQ(cut.last, -1);
    EXPECT_EQ(cut.bytes.size(), std::size_t{1} << 20);
    // A limit equal to the member's size is no failure: the stored path checks for the full size
    // before the limit, and the deflated path's probe meets the end of the stream instead of
    // another byte.
    auto exact = OpenMember(zip, &log, zeros.size());
    const Outcome whole = ReadAll(*exact, LineReader::kBufferSize);
    EXPECT_EQ(whole.last, 0);
    EXPECT_EQ(whole.bytes.size(), zeros.size());
  }
}

TEST(ZipMemberSourceTest, AFailingReadOfTheArchiveIsAReadFailure) {
  // Long enough that both methods need a second data read; for the deflated member that means more
  // than kInputBufferSize packed bytes.
  const std::string text = ListText(6000);
  for (const std::uint16_t method : {ZipMember::kStored, ZipMember::kDeflated}) {
    SCOPED_TRACE(method);
    InputLog log;
    // The lookup makes four reads; the member's data fails on its second.
    auto source = OpenMember(BuildZip({{"NODELIST.178", text, method}}), &log,
                             ZipMemberSource::kMaximumUnpackedBytes, 5);
    ASSERT_NE(source, nullptr);
    const Outcome outcome = ReadAll(*source, LineReader::kBufferSize);
    EXPECT_EQ(outcome.last, -1);
    // The first data read succeeds, so part of the text may arrive, but never all of it.
    EXPECT_LT(outcome.bytes.size(), text.size());
  }
}

}  // namespace
}  // namespace vantrope
