// Which file a configured name or pattern resolves to, on a file system in memory with
// the POSIX search rules: one table, each row a folder's files with their times.
#include "lists/source_resolver.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "testing/fake_platform.h"
#include "testing/text_testing.h"

namespace vantrope {
namespace {

using platform::FakePlatform;
using platform::LocalTime;
using testing::Printable;
using testing::Repeat;

// Words for the comparison below, so that a failing row prints "not found" rather than a bare
// number.
const char* NameOf(Resolution resolution) {
  switch (resolution) {
    case Resolution::kFound:
      return "found";
    case Resolution::kPathTooLong:
      return "path too long";
    case Resolution::kNotFound:
      return "not found";
  }
  // Reached only by a value outside the enumerators. Without a default in the switch, a compiler
  // that checks enum switches can point out an enumerator added later.
  return "?";
}

// The time defaults to noon, so rows that give only dates lie whole days apart and the two-second
// steps do not matter. Rows about ties spell the time out: At(1980, 1, 1) alone would be noon,
// twelve hours past the earliest DOS time, and would not tie with 1979.
LocalTime At(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
  return LocalTime{year, month, day, hour, minute, second};
}

// An aggregate with defaults, so a row may write just {path} or {path, time}.
struct File {
  std::string path;
  // Rows leave the time out where no two matching files compete for the newest.
  LocalTime last_write = FakePlatform::kDefaultTime;
  bool is_folder = false;
};

// The time is filled in only to reach is_folder, the last field.
File Folder(std::string path) {
  return File{std::move(path), FakePlatform::kDefaultTime, true};
}

// The rows fill these fields by position, so a new or moved field means changing them all.
struct Case {
  const char* name;
  std::vector<File> files;
  // Joined to file_name with no separator added, so a folder must bring its own closing slash:
  // "lists/" and "nodelist.178" give "lists/nodelist.178".
  std::string nodelist_path;
  std::string file_name;
  Resolution resolution;
  std::string path;  // expected, when found or too long
};

// A NODELISTPATH of 243 bytes: with "nodelist.999" the path has 255 bytes, with
// "nodelist.99999999" 260.
const std::string kDeep = Repeat('d', 120) + "/" + Repeat('e', 121) + "/";

// Each row runs on its own file system and checks both the resolution and the path. The row on
// two-second steps lists b, a, c: 12:00:00 and 12:00:01 share a step, while 11:59:59 falls in the
// one before. The expected b, though a is added after it, shows that the search must return
// entries sorted by name and not as added.
TEST(SourceResolverTest, ResolvesFixedNamesAndPicksTheNewestMatchOfAPattern) {
  // Limits are tried from both sides. A DOS timestamp keeps the year less 1980 in its top seven
  // bits, so 2050 is stored as 70 and sets the highest bit, as years from 2044 (64) on do; a
  // signed comparison would put it before 2030. In the row with three long paths, the 260-byte one
  // is dropped before times are compared, so "nodelist.998" of January 2 wins over "nodelist.999"
  // of January 1.
  const Case cases[] = {
      {"a fixed name is NODELISTPATH and the name, whether or not the file is there",
       {},
       "lists/",
       "nodelist.178",
       Resolution::kFound,
       "lists/nodelist.178"},
      {"a fixed name without NODELISTPATH",
       {},
       "",
       "nodelist.178",
       Resolution::kFound,
       "nodelist.178"},
      {"the newest match wins, whatever the names",
       {{"lists/nodelist.365", At(2024, 12, 27)}, {"lists/nodelist.003", At(2025, 1, 3)}},
       "lists/",
       "nodelist.*",
       Resolution::kFound,
       "lists/nodelist.003"},
      {"times in one two-second step tie, and the name sorting last wins",
       {{"nodelist.b", At(2025, 1, 1, 12, 0, 0)},
        {"nodelist.a", At(2025, 1, 1, 12, 0, 1)},
        {"nodelist.c", At(2025, 1, 1, 11, 59, 59)}},
       "",
       "nodelist.*",
       Resolution::kFound,
       "nodelist.b"},
      {"names match without regard to letter case",
       {{"NODELIST.Z99", At(2025, 1, 2)}, {"nodelist.001", At(2025, 1, 1)}, {"other.002"}},
       "",
       "NodeList.*",
       Resolution::kFound,
       "NODELIST.Z99"},
      {"a name beginning with a dot takes part",
       {{".nodelist", At(2025, 1, 2)}, {"nodelist", At(2025, 1, 1)}},
       "",
       "*nodelist*",
       Resolution::kFound,
       ".nodelist"},
      {"a newer matching folder is passed over",
       {{"nodelist.001", At(2025, 1, 1)}, Folder("nodelist.dir")},
       "",
       "nodelist.*",
       Resolution::kFound,
       "nodelist.001"},
      {"a pattern that matches only folders finds nothing",
       {Folder("nodelist.dir"), {"pointlist.001"}},
       "",
       "nodelist.*",
       Resolution::kNotFound,
       ""},
      // A listing whose "." and ".." entries look like files: they still never match.
      {"\".\" and \"..\" never match", {{"."}, {".."}}, "", "*", Resolution::kNotFound, ""},
      {"a pattern that matches nothing finds nothing",
       {{"nodelist.001"}},
       "",
       "pointlist.*",
       Resolution::kNotFound,
       ""},
      {"a pattern with a directory part searches there, and the path keeps the part",
       {{"lists/net/nodelist.178", At(2025, 1, 1)}, {"lists/nodelist.179", At(2025, 1, 2)}},
       "lists/",
       "net/nodelist.???",
       Resolution::kFound,
       "lists/net/nodelist.178"},
      {"a wildcard in the directory part finds nothing",
       {{"net/nodelist.178"}},
       "",
       "n*/nodelist.178",
       Resolution::kNotFound,
       ""},
      {"a directory part that does not exist finds nothing",
       {{"nodelist.178"}},
       "missing/",
       "nodelist.*",
       Resolution::kNotFound,
       ""},
      {"files dated 2044 and later order by their true date",
       {{"nodelist.a", At(2050, 1, 1)}, {"nodelist.b", At(2030, 1, 1)}},
       "",
       "nodelist.*",
       Resolution::kFound,
       "nodelist.a"},
      {"times before 1980 count as 1980-01-01 00:00:00 and tie",
       {{"nodelist.a", At(1975, 1, 1)}, {"nodelist.b", At(1970, 1, 1)}},
       "",
       "nodelist.*",
       Resolution::kFound,
       "nodelist.b"},
      {"1980-01-01 00:00:00 itself ties with the times before it",
       {{"nodelist.a", At(1980, 1, 1, 0, 0, 0)}, {"nodelist.b", At(1979, 12, 31, 23, 59, 59)}},
       "",
       "nodelist.*",
       Resolution::kFound,
       "nodelist.b"},
      {"times after 2107 count as 2107-12-31 23:59:58 and tie with it",
       {{"nodelist.a", At(2150, 1, 1)},
        {"nodelist.b", At(2107, 12, 31, 23, 59, 58)},
        {"nodelist.c", At(2107, 12, 31, 23, 59, 56)}},
       "",
       "nodelist.*",
       Resolution::kFound,
       "nodelist.b"},
      {"an entry whose path would pass 255 bytes takes no part, though it is the newest",
       {{kDeep + "nodelist.99999999", At(2025, 1, 3)},
        {kDeep + "nodelist.998", At(2025, 1, 2)},
        {kDeep + "nodelist.999", At(2025, 1, 1)}},
       kDeep,
       "nodelist.*",
       Resolution::kFound,
       kDeep + "nodelist.998"},
      {"a pattern whose only match would pass 255 bytes finds nothing",
       {{kDeep + "nodelist.99999999"}},
       kDeep,
       "nodelist.*",
       Resolution::kNotFound,
       ""},
      {"a fixed name whose path would pass 255 bytes is shown cut, not to be opened",
       {{kDeep + "nodelist.999"}},
       kDeep,
       "nodelist.99999999",
       Resolution::kPathTooLong,
       kDeep + "nodelist.999"},
      {"a fixed name whose path has 255 bytes is found",
       {},
       kDeep,
       "nodelist.999",
       Resolution::kFound,
       kDeep + "nodelist.999"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // New for each row, so files of an earlier row cannot match a later pattern.
    FakePlatform fake;
    for (const File& file : test.files) {
      if (file.is_folder) {
        // A folder's last_write is not passed on.
        fake.AddFolder(file.path);
      } else {
        fake.AddFile(file.path, "", file.last_write);
      }
    }
    // Must be in place before SourceResolver asks for the current platform. Declared after fake,
    // it is destroyed first, so the override never outlives the object it refers to.
    platform::ScopedPlatformOverride use_fake(fake);
    // A text no row expects as a path, so that a write to path shows even when nothing is found.
    Str255 path("untouched");
    const Resolution resolution = SourceResolver(Str255::FromView(test.file_name),
                                                 Str255::FromView(test.nodelist_path), &path);
    // Compares the characters; EXPECT_EQ on two const char* would compare the pointers.
    EXPECT_STREQ(NameOf(resolution), NameOf(test.resolution));
    // For kNotFound the row's own path is ignored and path must still hold its first value, as the
    // resolver promises not to set it.
    EXPECT_EQ(Printable(path),
              Printable(test.resolution == Resolution::kNotFound ? "untouched" : test.path));
  }
}

}  // namespace
}  // namespace vantrope
