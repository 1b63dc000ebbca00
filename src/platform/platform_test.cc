// The platform interface against the real file system of the platform the tests run on:
// the same expectations for POSIX and Windows, with the rows where the two differ marked.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>

#ifdef _WIN32
#include "platform/windows_api.h"

#include "platform/win32_code_page.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace vantrope::platform {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// Sets a file's last-write time, in seconds since 1970-01-01 00:00 UTC.
void SetLastWriteTime(const std::string& path, std::int64_t seconds) {
#ifdef _WIN32
  const HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  const std::uint64_t ticks =
      static_cast<std::uint64_t>(seconds * 10'000'000 + 116'444'736'000'000'000);
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
  CloseHandle(file);
#else
  struct timespec times[2] = {};
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(seconds);
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
#endif
}

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Unique among the test processes that run side by side.
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    folder_ = fs::temp_directory_path() / ("vantrope-platform-" + std::to_string(now) + "-" +
                                           std::to_string(std::random_device()()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(folder_, ignored);
  }

  // A path inside the test folder, with the platform's separator.
  std::string PathOf(const std::string& name) const {
    return folder_.string() + static_cast<char>(system_.DirectorySeparator()) + name;
  }
  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
  }
  std::string ReadAll(FileHandle handle) const {
    std::string bytes;
    char buffer[7];  // small, so that reads end in the middle of the data
    for (std::int64_t got; (got = system_.ReadBytes(handle, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
  }
  // Every entry the search visits: name -> timestamp.
  std::map<std::string, std::uint32_t> Search(const std::string& pattern) const {
    std::map<std::string, std::uint32_t> entries;
    const int count = system_.SearchDirectory(
        Str255::FromView(pattern),
        [&](const DirectoryEntry& entry) { entries[entry.name] = entry.timestamp; });
    EXPECT_EQ(count, static_cast<int>(entries.size())) << pattern;
    return entries;
  }

  std::string ReadFile(const std::string& name) const {
    std::ifstream file(PathOf(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  // The names of everything in the test folder.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.insert(entry.path().filename().string());
    return names;
  }

  Platform& system_ = SystemPlatform();
  fs::path folder_;
};

TEST_F(PlatformTest, BytesWrittenReadBackUnchanged) {
  // Line breaks of every kind, a SUB and a zero byte: nothing may be translated.
  const std::string bytes("a\nb\r\nc\rd\x1a\x00z\r\r\n", 13);
  FileHandle out;
  ASSERT_TRUE(system_.CreateForWriting(Str255::FromView(PathOf("data")), &out));
  ASSERT_TRUE(system_.WriteBytes(out, bytes.data(), static_cast<std::int64_t>(bytes.size())));
  ASSERT_TRUE(system_.CloseFile(out));

  FileHandle in;
  ASSERT_TRUE(system_.OpenForReading(Str255::FromView(PathOf("data")), &in));
  EXPECT_EQ(ReadAll(in), bytes);
  EXPECT_TRUE(system_.CloseFile(in));
}

TEST_F(PlatformTest, CreatingEmptiesAnExistingFile) {
  WriteFile("data", "old contents");
  FileHandle out;
  ASSERT_TRUE(system_.CreateForWriting(Str255::FromView(PathOf("data")), &out));
  ASSERT_TRUE(system_.WriteBytes(out, "new", 3));
  ASSERT_TRUE(system_.CloseFile(out));
  EXPECT_EQ(fs::file_size(PathOf("data")), 3u);
}

TEST_F(PlatformTest, DirectoriesAndMissingFilesDoNotOpen) {
  fs::create_directory(PathOf("folder"));
  FileHandle handle;
  EXPECT_FALSE(system_.OpenForReading(Str255::FromView(PathOf("folder")), &handle));
  EXPECT_FALSE(system_.CreateForWriting(Str255::FromView(PathOf("folder")), &handle));
  EXPECT_FALSE(system_.OpenForReading(Str255::FromView(PathOf("missing")), &handle));
  EXPECT_FALSE(system_.CreateForWriting(Str255::FromView(PathOf("missing") + "/data"), &handle));
  // A zero byte cannot be part of a file name: the name is not cut short there.
  WriteFile("data", "x");
  EXPECT_FALSE(system_.OpenForReading(Str255::FromView(PathOf("data") + std::string(1, '\0') + "x"),
                                      &handle));
}

TEST_F(PlatformTest, OnlyRegularFilesAreRegularFiles) {
  WriteFile("data", "x");
  WriteFile("empty", "");
  fs::create_directory(PathOf("folder"));
  EXPECT_TRUE(system_.IsRegularFile(Str255::FromView(PathOf("data"))));
  EXPECT_TRUE(system_.IsRegularFile(Str255::FromView(PathOf("empty"))));
  EXPECT_FALSE(system_.IsRegularFile(Str255::FromView(PathOf("folder"))));
  EXPECT_FALSE(system_.IsRegularFile(Str255::FromView(PathOf("missing"))));
  EXPECT_FALSE(system_.IsRegularFile(Str255()));
  EXPECT_FALSE(
      system_.IsRegularFile(Str255::FromView(PathOf("data") + std::string(1, '\0') + "x")));
  EXPECT_FALSE(system_.IsRegularFile(kWindows ? "NUL" : "/dev/null"));
#ifndef _WIN32
  // Through a symbolic link: what counts is what it points to; a FIFO is not opened.
  fs::create_symlink(PathOf("data"), PathOf("link"));
  fs::create_symlink(PathOf("folder"), PathOf("folder link"));
  fs::create_symlink(PathOf("missing"), PathOf("dangling"));
  ASSERT_EQ(::mkfifo(PathOf("fifo").c_str(), 0600), 0);
  EXPECT_TRUE(system_.IsRegularFile(Str255::FromView(PathOf("link"))));
  EXPECT_FALSE(system_.IsRegularFile(Str255::FromView(PathOf("folder link"))));
  EXPECT_FALSE(system_.IsRegularFile(Str255::FromView(PathOf("dangling"))));
  EXPECT_FALSE(system_.IsRegularFile(Str255::FromView(PathOf("fifo"))));
#endif
}

TEST_F(PlatformTest, ReadingAtAnOffsetLeavesTheReadPositionAlone) {
  WriteFile("data", "0123456789");
  FileHandle in;
  ASSERT_TRUE(system_.OpenForReading(Str255::FromView(PathOf("data")), &in));
  std::uint64_t size = 0;
  ASSERT_TRUE(system_.FileSize(in, &size));
  EXPECT_EQ(size, 10u);

  char buffer[16];
  ASSERT_EQ(system_.ReadBytes(in, buffer, 2), 2);
  EXPECT_EQ(system_.ReadBytesAt(in, 6, buffer, sizeof buffer), 4);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(system_.ReadBytesAt(in, 10, buffer, sizeof buffer), 0);
  EXPECT_EQ(system_.ReadBytesAt(in, 1000, buffer, sizeof buffer), 0);
  EXPECT_EQ(ReadAll(in), "23456789");
  EXPECT_TRUE(system_.CloseFile(in));
}

TEST_F(PlatformTest, TheNextDataOfAFileIsNeverBeforeItsBytes) {
  // A hole of 4 MiB, then "end": where the system tells holes, the data lies past the hole;
  // where not, it may say so at once, or not at all. Data is never placed past real bytes.
  constexpr std::uint64_t kHole = 4 << 20;
  {
    std::ofstream file(PathOf("sparse"), std::ios::binary);
    file.seekp(static_cast<std::streamoff>(kHole));
    file << "end";
  }
  FileHandle in;
  ASSERT_TRUE(system_.OpenForReading(Str255::FromView(PathOf("sparse")), &in));
  std::uint64_t data_at = 0;
  if (system_.NextData(in, 0, &data_at)) {
    EXPECT_LE(data_at, kHole);
    ASSERT_TRUE(system_.NextData(in, kHole + 1, &data_at));
    EXPECT_EQ(data_at, kHole + 1);
    ASSERT_TRUE(system_.NextData(in, kHole + 3, &data_at));
    EXPECT_EQ(data_at, kHole + 3);  // the end: nothing more to read there
    ASSERT_TRUE(system_.NextData(in, kHole + 100, &data_at));
    EXPECT_EQ(data_at, kHole + 100);
  }
  char buffer[4];
  EXPECT_EQ(system_.ReadBytesAt(in, kHole, buffer, sizeof buffer), 3);
  EXPECT_TRUE(system_.CloseFile(in));
}

TEST_F(PlatformTest, AFileBeingWrittenCannotBeOpened) {
  if (!kWindows) GTEST_SKIP() << "POSIX has no sharing rules";
  const Str255 name = Str255::FromView(PathOf("data"));
  FileHandle writer;
  ASSERT_TRUE(system_.CreateForWriting(name, &writer));
  FileHandle handle;
  EXPECT_FALSE(system_.OpenForReading(name, &handle));
  EXPECT_FALSE(system_.CreateForWriting(name, &handle));
  ASSERT_TRUE(system_.CloseFile(writer));

  // Readers share with readers, and keep writers out.
  FileHandle first, second;
  ASSERT_TRUE(system_.OpenForReading(name, &first));
  ASSERT_TRUE(system_.OpenForReading(name, &second));
  EXPECT_FALSE(system_.CreateForWriting(name, &handle));
  EXPECT_TRUE(system_.CloseFile(first));
  EXPECT_TRUE(system_.CloseFile(second));
  ASSERT_TRUE(system_.CreateForWriting(name, &handle));
  EXPECT_TRUE(system_.CloseFile(handle));
}

TEST_F(PlatformTest, AReplacementTakesThePlaceOfTheOldFileOnlyWhenCommitted) {
  WriteFile("nodes.inc", "old");
  const Str255 name = Str255::FromView(PathOf("nodes.inc"));
  FileHandle temporary;
  ASSERT_EQ(system_.BeginReplacement(name, &temporary), Replacement::kTemporaryFile);
  ASSERT_TRUE(system_.WriteBytes(temporary, "new", 3));
  EXPECT_EQ(ReadFile("nodes.inc"), "old");
  // Beside the old file, the temporary file, unless the system makes it without a name
  // until it is complete.
  EXPECT_LE(Names().size(), 2u);
  EXPECT_EQ(Names().count("nodes.inc"), 1u);
  ASSERT_TRUE(system_.CommitReplacement(temporary));
  EXPECT_EQ(ReadFile("nodes.inc"), "new");
  EXPECT_EQ(Names(), std::set<std::string>{"nodes.inc"});

  // Abandoned, the temporary file goes and the old file stays.
  ASSERT_EQ(system_.BeginReplacement(name, &temporary), Replacement::kTemporaryFile);
  ASSERT_TRUE(system_.WriteBytes(temporary, "lost", 4));
  system_.AbandonReplacement();
  system_.AbandonReplacement();  // nothing left to abandon
  EXPECT_EQ(ReadFile("nodes.inc"), "new");
  EXPECT_EQ(Names(), std::set<std::string>{"nodes.inc"});

  // A file that does not exist yet appears at the commit.
  ASSERT_EQ(system_.BeginReplacement(Str255::FromView(PathOf("fresh.inc")), &temporary),
            Replacement::kTemporaryFile);
  EXPECT_FALSE(fs::exists(PathOf("fresh.inc")));
  ASSERT_TRUE(system_.CommitReplacement(temporary));
  EXPECT_EQ(ReadFile("fresh.inc"), "");
  EXPECT_EQ(Names(), (std::set<std::string>{"fresh.inc", "nodes.inc"}));
}

// A long file (its bytes sent to the disk while the rest is written) replaces the old one,
// or leaves it whole when the replacement is abandoned, as a short one does; one
// replacement after another.
TEST_F(PlatformTest, ALongOldFileIsReplacedOrKeptWhole) {
  const std::string first(9 << 20, 'a');
  const std::string second = std::string(9 << 20, 'b') + "end";
  WriteFile("nodes.inc", first);
  const Str255 name = Str255::FromView(PathOf("nodes.inc"));
  FileHandle temporary;
  ASSERT_EQ(system_.BeginReplacement(name, &temporary), Replacement::kTemporaryFile);
  ASSERT_TRUE(
      system_.WriteBytes(temporary, second.data(), static_cast<std::int64_t>(second.size())));
  EXPECT_TRUE(ReadFile("nodes.inc") == first);
  ASSERT_TRUE(system_.CommitReplacement(temporary));
  EXPECT_TRUE(ReadFile("nodes.inc") == second);

  ASSERT_EQ(system_.BeginReplacement(name, &temporary), Replacement::kTemporaryFile);
  ASSERT_TRUE(system_.WriteBytes(temporary, "lost", 4));
  system_.AbandonReplacement();
  EXPECT_TRUE(ReadFile("nodes.inc") == second);

  ASSERT_EQ(system_.BeginReplacement(name, &temporary), Replacement::kTemporaryFile);
  ASSERT_TRUE(system_.WriteBytes(temporary, "short", 5));
  ASSERT_TRUE(system_.CommitReplacement(temporary));
  EXPECT_EQ(ReadFile("nodes.inc"), "short");
  EXPECT_EQ(Names(), std::set<std::string>{"nodes.inc"});
}

TEST_F(PlatformTest, WhatIsNoFileOnADiskIsWrittenInPlace) {
  fs::create_directory(PathOf("folder"));
  const struct {
    std::string name;
    Replacement expected;
  } rows[] = {
      {"", Replacement::kInPlace},  // standard output
      {kWindows ? "NUL" : "/dev/null", Replacement::kInPlace},
      {PathOf("folder"), Replacement::kInPlace},  // where creating it then fails
      // Windows cannot tell a missing folder from a path too long for a temporary file.
      {PathOf("missing") + static_cast<char>(system_.DirectorySeparator()) + "nodes.inc",
       kWindows ? Replacement::kInPlace : Replacement::kRefused},
      {PathOf("a") + std::string(1, '\0') + "b", Replacement::kInPlace},  // no file's name
  };
  for (const auto& row : rows) {
    FileHandle handle;
    EXPECT_EQ(system_.BeginReplacement(Str255::FromView(row.name), &handle), row.expected)
        << row.name;
  }
  EXPECT_EQ(Names(), std::set<std::string>{"folder"}) << "nothing may be created";
}

TEST_F(PlatformTest, DirectoryPartEndsAtTheLastSeparator) {
  struct Row {
    const char* pattern;
    const char* posix;
    const char* windows;
  };
  const Row rows[] = {
      {"nodelist.*", "", ""},
      {"lists/nodelist.*", "lists/", "lists/"},
      {"a/b/c*", "a/b/", "a/b/"},
      {"lists\\nodelist.*", "", "lists\\"},
      {"C:\\fido\\lists/nodelist.*", "C:\\fido\\lists/", "C:\\fido\\lists/"},
      {"C:nodelist.*", "", "C:"},
      {"/", "/", "/"},
      {"", "", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(system_.DirectoryPart(row.pattern).ToString(), kWindows ? row.windows : row.posix)
        << row.pattern;
  }
}

TEST_F(PlatformTest, SearchTakesMatchingFilesOnly) {
  WriteFile("NODELIST.365", "");
  WriteFile("nodelist.002", "");
  WriteFile(".nodelist.003", "");  // hidden on Wine; an ordinary name on POSIX
  WriteFile("pointlist.002", "");
  fs::create_directory(PathOf("nodelist.dir"));
  fs::permissions(PathOf("nodelist.002"), fs::perms::owner_read | fs::perms::group_read,
                  fs::perm_options::replace);
  const auto entries = Search(PathOf("*nodelist.*"));
  EXPECT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries.count("NODELIST.365"), 1u);
  EXPECT_EQ(entries.count("nodelist.002"), 1u);
  EXPECT_EQ(entries.count(".nodelist.003"), 1u);

  EXPECT_EQ(Search(PathOf("NodeList.3*")).count("NODELIST.365"), 1u);
  EXPECT_TRUE(Search(PathOf("nodelist.d*")).empty());  // only a directory matches
  EXPECT_TRUE(
      Search(PathOf("missing") + static_cast<char>(system_.DirectorySeparator()) + "*").empty());
  EXPECT_TRUE(Search(PathOf("*.zip")).empty());
  fs::permissions(PathOf("nodelist.002"), fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(PlatformTest, HiddenAndSystemFilesTakePart) {
  if (!kWindows) GTEST_SKIP() << "POSIX has no such attributes";
#ifdef _WIN32
  WriteFile("nodelist.001", "");
  WriteFile("nodelist.002", "");
  ASSERT_TRUE(SetFileAttributesA(PathOf("nodelist.001").c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SetFileAttributesA(PathOf("nodelist.002").c_str(),
                                 FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(Search(PathOf("nodelist.*")).size(), 2u);
  SetFileAttributesA(PathOf("nodelist.002").c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
}

// Packed DOS date and time; the test checks fields that no time zone changes.
std::uint32_t Pack(int year, int month, int day, int hour, int minute, int second) {
  return (static_cast<std::uint32_t>(year - 1980) << 25) | (month << 21) | (day << 16) |
         (hour << 11) | (minute << 5) | (second / 2);
}

TEST_F(PlatformTest, TimestampsCountInTwoSecondStepsAndAreClampedToDosDates) {
  const std::int64_t noon_2020 = 1'592'222'400;  // 2020-06-15 12:00:00 UTC
  const std::map<std::string, std::int64_t> times = {
      {"even", noon_2020},
      {"odd", noon_2020 + 1},
      {"later", noon_2020 + 2},
      {"y1970", 86'400},                    // 1970-01-02
      {"y1601", -11'644'473'600 + 86'400},  // 1601-01-02: near the start of file times
      {"y2150", 5'681'491'200},             // 2150-01-15
      {"y2107", 4'353'091'200},             // 2107-12-12
      // Within a day of the limits, at hours that no time zone moves across them.
      {"y1979", 315'532'800 - 64'800},    // 1979-12-31 06:00 UTC
      {"y2108", 4'354'819'200 + 43'200},  // 2108-01-01 12:00 UTC
  };
  for (const auto& [name, seconds] : times) {
    WriteFile(name, "");
    SetLastWriteTime(PathOf(name), seconds);
  }
  const auto entries = Search(PathOf("*"));
  ASSERT_EQ(entries.size(), times.size());
  EXPECT_EQ(entries.at("odd"), entries.at("even"));
  EXPECT_EQ(entries.at("later"), entries.at("even") + 1);
  EXPECT_EQ(entries.at("even") & 0x1fu, 0u) << "the seconds of a full minute";
  EXPECT_EQ(entries.at("even") >> 25, 40u) << "the year 2020";
  EXPECT_EQ(entries.at("y1970"), Pack(1980, 1, 1, 0, 0, 0));
  EXPECT_EQ(entries.at("y1601"), Pack(1980, 1, 1, 0, 0, 0));
  EXPECT_EQ(entries.at("y2150"), Pack(2107, 12, 31, 23, 59, 58));
  EXPECT_EQ(entries.at("y1979"), Pack(1980, 1, 1, 0, 0, 0));
  EXPECT_EQ(entries.at("y2108"), Pack(2107, 12, 31, 23, 59, 58));
  EXPECT_EQ(entries.at("y2107") >> 21, (127u << 4) | 12) << "December 2107 is not clamped";
}

#ifdef _WIN32
TEST(CodePageTest, ConvertsBetweenCodePagesWhereTheyDiffer) {
  // "é" is 0xE9 in Windows-1252 and 0x82 in the OEM code page 437.
  EXPECT_EQ(ConvertCodePage("C:\\Caf\xe9\\vantrope.exe", 1252, 437), "C:\\Caf\x82\\vantrope.exe");
  EXPECT_EQ(ConvertCodePage("C:\\Caf\xe9", 1252, 1252), "C:\\Caf\xe9");
  // A character that needs two bytes in the target.
  EXPECT_EQ(ConvertCodePage("\xe9", 1252, 65001), "\xc3\xa9");
  EXPECT_EQ(ConvertCodePage("", 1252, 437), "");
}
#endif

// The processors the process may run on: at least one, and no more than the machine has
// (the test runs unpinned or pinned, so no exact count is expected).
TEST_F(PlatformTest, SomeProcessorsAreAvailable) {
  const int processors = SystemPlatform().AvailableProcessors();
  EXPECT_GE(processors, 1);
  EXPECT_LE(processors, static_cast<int>(std::thread::hardware_concurrency() > 0
                                             ? std::thread::hardware_concurrency()
                                             : 1024));
}

}  // namespace
}  // namespace vantrope::platform
