#include "nodefile/format_check.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/text_testing.h"

namespace vantrope {
namespace {

using namespace std::string_literals;
using testing::Printable;
using testing::Repeat;
using testing::TempFolder;

// What WarnAboutFormat prints for format, as the console receives it.
std::string WarningsFor(const std::string& format) {
  const TempFolder folder;
  const std::string console_path = folder.Path("console.txt");
  Console console;
  EXPECT_TRUE(console.CreateForWriting(Str255::FromView(console_path)));
  WarnAboutFormat(Str255::FromView(format), console);
  EXPECT_TRUE(console.Close());
  return TempFolder::Read(console_path);
}

const std::string kNoAddress =
    "? FORMAT holds no %address%: every line of the node file is the same\r\n";

std::string Unknown(const std::string& text) {
  return "? unknown placeholder in FORMAT: \"" + text + "\"\r\n";
}

TEST(FormatCheckTest, WarnsAboutTemplatesThatCanOnlyGiveUselessLines) {
  const struct {
    std::string format;
    std::string warnings;
  } cases[] = {
      // Known placeholders, in any letter case, draw nothing.
      {"node %address%@%domain% %hostname% -", ""},
      {"%ADDRESS% %Domain% %HostName% %hosts% %HOSTS%", ""},
      {"x%%address%", ""},
      // No address: the same line for every node.
      {"", kNoAddress},
      {"include nothing", kNoAddress},
      {"%domain% %hostname%", kNoAddress},
      {"%addres%s", kNoAddress + Unknown("%addres%")},
      {"%address", kNoAddress},
      // Misspelt placeholders, each distinct text once, left to right.
      {"%address% %hostnme%", Unknown("%hostnme%")},
      {"%address% %hostnme% %domian% %hostnme%", Unknown("%hostnme%") + Unknown("%domian%")},
      {"%address% %Port% %port% %Port%", Unknown("%Port%") + Unknown("%port%")},
      {"%port% %hostname%", kNoAddress + Unknown("%port%")},
      // Only "%", one or more ASCII letters, "%" is a placeholder-like text.
      {"%address% %ho_st% %h1% %% %-% %gr\xFC\xDF%", ""},
      {"%address% %h\tst%", ""},
      // After a text the search goes on past its closing "%"; after any other "%", at the
      // next byte.
      {"%address% %a%b%", Unknown("%a%")},
      {"%address% 100% %hostnme%", Unknown("%hostnme%")},
      {"%address% %ho_st%x%", Unknown("%x%")},
      {"%address%%x%%y%", Unknown("%x%") + Unknown("%y%")},
      {"%address%%%x%", Unknown("%x%")},
      {"%address%x%y%", Unknown("%y%")},
      // "%address%" counts wherever it stands, also inside the scan's texts.
      {"%hostname%address%", ""},
      // The whole text is shown, however long.
      {"%address%%" + Repeat('z', 240) + "%", Unknown("%" + Repeat('z', 240) + "%")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WarningsFor(c.format), c.warnings) << "FORMAT " << Printable(c.format);
  }
}

}  // namespace
}  // namespace vantrope
