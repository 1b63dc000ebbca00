/*
 * Checks Console against real files and against a fake platform's standard output. The cases cover
 * the exact bytes written, that they arrive before Close, and how a failed write is kept until the
 * console is opened again.
 */
#include "io/console.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>

#include "testing/fake_platform.h"
#include "testing/text_testing.h"

namespace vantrope {
namespace {

using namespace std::string_literals;
using testing::TempFolder;

TEST(ConsoleTest, WritesTextsNumbersAndBytesWithCrLf) {
  TempFolder folder;
  const std::string path = folder.Path("out.txt");
  Console file;
  ASSERT_TRUE(file.CreateForWriting(Str255::FromView(path)));
  EXPECT_TRUE(file.AtLineStart());
  file.WriteText("node ");
  EXPECT_FALSE(file.AtLineStart());
  // The s suffix keeps the zero byte and what follows, so three bytes are written; a plain literal
  // would be taken to end at the zero.
  file.WriteText(Str255::FromView("a\0\xFF"s));
  file.WriteText("");
  file.EndLine();
  EXPECT_TRUE(file.AtLineStart());
  // INT_MIN has the longest text, 11 characters, and no positive counterpart in 32 bits.
  for (std::int32_t number : {0, 7, -7, 10, 1000, -1000, INT_MAX, INT_MIN, INT_MIN + 1}) {
    file.WriteNumber(number);
    file.WriteByte(',');
  }
  file.EndLine();
  file.WriteByte(0);
  file.WriteByte(26);
  file.EndLine();
  file.EndLine();
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(file.WriteFailed());
  // Bytes 0 and 26 (0x1A) must arrive unchanged, and the last EndLine gives an empty line.
  EXPECT_EQ(TempFolder::Read(path),
            "node a\0\xFF\r\n"
            "0,7,-7,10,1000,-1000,2147483647,-2147483648,-2147483647,\r\n"
            "\0\x1A\r\n\r\n"s);
}

TEST(ConsoleTest, EveryWriteIsPassedOnAtOnce) {
  {
    // The inner block ends the override before the second half, which needs a real file.
    platform::FakePlatform fake;
    platform::ScopedPlatformOverride use_fake(fake);
    Console console;
    console.AttachStandardOutput();
    console.WriteText("* parsing nodelist  : ");
    EXPECT_EQ(fake.StandardOutput(), "* parsing nodelist  : ");
    console.WriteNumber(-12);
    console.EndLine();
    EXPECT_EQ(fake.StandardOutput(), "* parsing nodelist  : -12\r\n");
  }
  // A file console too: what a run ends without closing is all there.
  TempFolder folder;
  const std::string path = folder.Path("console.txt");
  Console console;
  ASSERT_TRUE(console.CreateForWriting(Str255::FromView(path)));
  console.WriteText("! out of memory");
  // Read while the console is still open, so a buffered write would show up as missing text.
  EXPECT_EQ(TempFolder::Read(path), "! out of memory");
  EXPECT_TRUE(console.Close());
  // The folder "missing" was never made, so the open fails and leaves nothing for Close to report.
  EXPECT_FALSE(console.CreateForWriting(Str255::FromView(folder.Path("missing/console.txt"))));
  console.WriteText("dropped");  // nothing open
  EXPECT_TRUE(console.Close());
}

TEST(ConsoleTest, AWriteFailureIsRememberedAndMakesCloseFail) {
  // On Linux this device opens normally but refuses every write for lack of space, which separates
  // a write failure from an open failure.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  Console console;
  ASSERT_TRUE(console.CreateForWriting("/dev/full"));
  EXPECT_FALSE(console.WriteFailed());
  console.WriteText("* total nodes     : ");
  EXPECT_TRUE(console.WriteFailed());
  console.EndLine();
  EXPECT_FALSE(console.Close());
  // Close leaves the flag set; the next CreateForWriting clears it.
  EXPECT_TRUE(console.WriteFailed());
  ASSERT_TRUE(console.CreateForWriting("/dev/full"));
  EXPECT_FALSE(console.WriteFailed());
  EXPECT_TRUE(console.Close()) << "nothing written, nothing lost";
}

}  // namespace
}  // namespace vantrope
