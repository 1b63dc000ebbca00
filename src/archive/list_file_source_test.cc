// A list opened for reading once gives its text whole, from the first byte, whatever the
// pieces it is read in, after its first bytes were read to tell its kind.
#include "archive/list_file_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "testing/fake_platform.h"
#include "testing/text_testing.h"

namespace vantrope {
namespace {

using platform::FakePlatform;
using testing::Printable;

struct Outcome {
  std::string bytes;
  std::int64_t end = 0;  // what the last Read gave: 0 or -1
};

// Collects pieces until a Read gives 0 or less, and keeps that result so that a test can tell the
// end of the input from a failure. capacity must not exceed the 64 KiB buffer: nothing here checks
// it.
Outcome ReadAll(ByteSource& source, std::int64_t capacity) {
  Outcome outcome;
  unsigned char buffer[64 * 1024];
  for (;;) {
    const std::int64_t got = source.Read(buffer, capacity);
    if (got <= 0) {
      outcome.end = got;
      return outcome;
    }
    outcome.bytes.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(got));
  }
}

TEST(ListFileSourceTest, AListInputIsReadWholeFromItsStart) {
  // Texts shorter and longer than the five bytes read to classify a list; "Rar!" and "PK\x03" each
  // stop one byte short of an archive signature, so they must come back as text.
  for (const std::string text : {"", "N", "N1\r\n", "N1\r\nN2\r\n", "Rar!", "PK\x03"}) {
    for (const bool standard_input : {false, true}) {
      // Pieces of 3 split the held first bytes: "N1\r\nN2\r\n" arrives as 3 and 2 of those five,
      // then the rest from the handle.
      for (const std::int64_t capacity : {1, 3, 64 * 1024}) {
        SCOPED_TRACE(Printable(text) + (standard_input ? " on standard input" : " in a file") +
                     ", pieces of " + std::to_string(capacity));
        FakePlatform fake;
        platform::ScopedPlatformOverride use_fake(fake);
        if (standard_input) {
          fake.SetStandardInput(text);
        } else {
          fake.AddFile("list", text);
        }
        std::unique_ptr<ByteSource> source;
        ASSERT_EQ(OpenListInput(Str255(standard_input ? "" : "list"), &source),
                  ListOpening::kOpened);
        const Outcome outcome = ReadAll(*source, capacity);
        EXPECT_EQ(Printable(outcome.bytes), Printable(text));
        EXPECT_EQ(outcome.end, 0);
        EXPECT_TRUE(source->Close());
      }
    }
  }
}

TEST(ListFileSourceTest, AFailureInTheFirstBytesEndsTheInputAfterThem) {
  // 0 and 2 fail while the list is being classified, 5 at the first read after that, 7 further
  // into the rest.
  for (const std::int64_t offset : {0, 2, 5, 7}) {
    SCOPED_TRACE(offset);
    FakePlatform fake;
    platform::ScopedPlatformOverride use_fake(fake);
    fake.AddFile("list", "N1\r\nN2\r\n");
    fake.FailReadingFrom("list", offset);
    // Destroyed before use_fake, so the handle is closed while the fake is still the current
    // platform.
    std::unique_ptr<ByteSource> source;
    // Opening succeeds even at offset 0: no bytes classify as text, and the failure is kept for
    // Read to give.
    ASSERT_EQ(OpenListInput("list", &source), ListOpening::kOpened);
    const Outcome outcome = ReadAll(*source, 3);
    EXPECT_EQ(Printable(outcome.bytes), Printable(std::string("N1\r\nN2\r\n").substr(0, offset)));
    EXPECT_EQ(outcome.end, -1);
  }
}

TEST(ListFileSourceTest, WhatIsNoListToReadIsRefused) {
  FakePlatform fake;
  platform::ScopedPlatformOverride use_fake(fake);
  fake.AddFile("list.rar", "Rar!\x1A\x07");
  fake.AddFile("list.zip", "PK\x03\x04 not a whole archive");
  fake.SetStandardInput("PK\x03\x04");
  std::unique_ptr<ByteSource> source;
  EXPECT_EQ(OpenListInput("missing", &source), ListOpening::kCannotOpen);
  EXPECT_EQ(OpenListInput("list.rar", &source), ListOpening::kCannotUnpack);
  EXPECT_EQ(OpenListInput("list.zip", &source), ListOpening::kCannotUnpack);
  EXPECT_EQ(OpenListInput("", &source), ListOpening::kCannotUnpack);  // no random access
  // One pointer serves all four calls, so null here shows that no refusal set it.
  EXPECT_EQ(source, nullptr);
}

}  // namespace
}  // namespace vantrope
