// The quoted console lines under both length rules, around the 255-byte boundary.
#include "io/console_message.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/fake_platform.h"
#include "testing/text_testing.h"

namespace vantrope {
namespace {

using testing::Printable;
using testing::Repeat;

// Runs WriteQuotedLine against a fake platform and returns everything that reached standard
// output, line break included.
std::string Written(const std::string& before, const std::string& text, MessageLength length,
                    const std::string& after) {
  platform::FakePlatform fake;
  // In place before the console attaches, because Console asks for the current platform on each
  // open, write and close.
  platform::ScopedPlatformOverride use_fake(fake);
  Console console;
  console.AttachStandardOutput();
  WriteQuotedLine(console, Str255::FromView(before), Str255::FromView(text), length,
                  Str255::FromView(after));
  console.Close();
  return fake.StandardOutput();
}

// The boundary rows count the whole line, not just the name: "! x: " is 5 bytes and the two marks
// add 2, so a name of 248 gives exactly 255 and one of 249 gives 256. In the configuration file
// row the 34 bytes before the name and the opening mark leave room for 220 of its 255 bytes. The
// row written whole comes to 282 bytes.
TEST(ConsoleMessageTest, QuotedLinesKeepTheirLengthRule) {
  const struct {
    const char* name;
    std::string before;
    std::string text;
    MessageLength length;
    std::string after;
    std::string expected;  // without the line break
  } rows[] = {
      {"a short line cut at 255 bytes is whole", "? cannot open nodelist: ", "./n.099",
       MessageLength::kCutAt255, "", "? cannot open nodelist: \"./n.099\""},
      {"a short line written whole", "? cannot read ", "./n.099", MessageLength::kWhole,
       " to its end", "? cannot read \"./n.099\" to its end"},
      {"a line of exactly 255 bytes is not cut", "! x: ", Repeat('n', 248),
       MessageLength::kCutAt255, "", "! x: \"" + Repeat('n', 248) + "\""},
      {"one byte more loses the closing quotation mark", "! x: ", Repeat('n', 249),
       MessageLength::kCutAt255, "", "! x: \"" + Repeat('n', 249)},
      {"a long name keeps the first 255 bytes of the line",
       "! cannot open configuration file: ", Repeat('m', 255), MessageLength::kCutAt255, "",
       ("! cannot open configuration file: \"" + Repeat('m', 255)).substr(0, 255)},
      {"written whole, a long name keeps its quotation marks and what follows", "? cannot read ",
       Repeat('p', 255), MessageLength::kWhole, " to its end",
       "? cannot read \"" + Repeat('p', 255) + "\" to its end"},
      {"an empty text is two quotation marks", "? cannot unpack nodelist: ", "",
       MessageLength::kWhole, "", "? cannot unpack nodelist: \"\""},
  };
  for (const auto& row : rows) {
    // Names the row in a failure; EXPECT_EQ then lets the remaining rows run.
    SCOPED_TRACE(row.name);
    // The line break is added after the cut, because EndLine writes it separately: a line cut to
    // 255 bytes still ends in CR LF, 257 bytes in all.
    EXPECT_EQ(Printable(Written(row.before, row.text, row.length, row.after)),
              Printable(row.expected + "\r\n"));
  }
}

}  // namespace
}  // namespace vantrope
