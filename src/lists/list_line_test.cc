#include "lists/list_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/text_testing.h"
#include "text/text_utils.h"

namespace vantrope {
namespace {

using namespace std::string_literals;
using testing::Printable;

// Every field a ListLine gives must be the one ExtractFieldView cuts from the same line.
void ExpectFieldsAsExtracted(const std::string& text) {
  const ListLine line(text);
  for (int index = 0; index < ListLine::kIndexedCommas; ++index) {
    EXPECT_EQ(line.Field(index), ExtractFieldView(text, index, ',', true))
        << "field " << index << " of \"" << Printable(text) << "\"";
  }
  for (int index = 1; index <= ListLine::kIndexedCommas; ++index) {
    EXPECT_EQ(line.FieldsFrom(index), ExtractFieldView(text, index, ',', false))
        << "fields from " << index << " of \"" << Printable(text) << "\"";
  }
}

TEST(ListLineTest, FieldsAreThoseExtractFieldCutsOut) {
  const std::vector<std::string> lines = {
      "",
      ",",
      ",,,,,,,",
      ",,,,,,,,,,,,,,,,,,,,",
      "no comma at all, well one",
      "no comma in a line longer than sixteen bytes",
      ",100,Some_BBS,Somewhere,Some_Sysop,-Unpublished-,300,CM,IBN,INA:host.example.org",
      "Zone,2,Zone_2,Europe,Sysop,-Unpublished-,300,CM,IBN:host.example.org:24555",
      ",1,two,three",
      "a,b,c,d,e,f",
      "a,b,c,d,e,f,",
      "a,b,c,d,e,f,g",
      "abcdefg,ijklmno,qrstuvw,",
      "abcdefgh,jklmnopq,stuvwxyz,ABCDEFGH,JKLMNOPQ,STUVWXYZ,01234567,9",
      // Bytes next to the comma in value, and the comma with its high bit set, are no
      // commas; neither are zero bytes.
      "+-\xAC\x2C\x0C\xAC+-,\xAC\xAC\xAC\xAC\xAC\xAC\xAC\xAC,\0\0\0\0\0\0\0\0,\xFF,\x7F\x80,x"s,
      std::string(255, ','),
      std::string(254, 'x') + ",",
      "," + std::string(254, 'x'),
  };
  for (const std::string& text : lines)
    ExpectFieldsAsExtracted(text);
}

TEST(ListLineTest, CommasAtEveryPlaceOfTheFirstWords) {
  // Two commas at every pair of places in a line of 24 bytes, then the rest of a line, so
  // that commas fall at every place of a word and across the ends of words.
  for (std::size_t first = 0; first < 24; ++first) {
    for (std::size_t second = first + 1; second < 24; ++second) {
      std::string text(24, 'n');
      text[first] = text[second] = ',';
      ExpectFieldsAsExtracted(text + "a,b,c,d,e,f,g");
      ExpectFieldsAsExtracted(text);
    }
  }
}

}  // namespace
}  // namespace vantrope
