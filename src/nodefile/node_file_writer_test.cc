/*
 * Checks node file lines at two levels. A table gives single formats and entries to FormatNodeLine
 * and compares the text; the fixture tests offer nodes to a registry, run the whole NodeFileWriter
 * and compare the bytes of the node file, or of standard output, and of the console file.
 * Settings, registry and console live in the fixture, so several writes in one test work on the
 * same entries and collect their messages in one console file. That file is read last in a test,
 * since reading it closes the console.
 */
#include "nodefile/node_file_writer.h"
#include "nodefile/node_line_template.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "platform/platform.h"
#include "testing/node_order.h"

namespace vantrope {
namespace {

// Binary mode keeps CR LF as it stands on every platform. A file that cannot be opened gives an
// empty string, the same as an empty file.
std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST(FormatNodeLineTest, Table) {
  struct Row {
    std::string format, address, domain, host, expected;
  };
  // 49 + 200 bytes come before the placeholder, so the cut at 255 leaves 6 of its bytes, "%hostn",
  // which the host step no longer matches.
  const std::string cut_address(49, '1');  // pushes "%hostname%" to bytes 250 to 259
  // 60 + 200 is already 260 bytes: the address step leaves the address and 195 bytes of filler,
  // and nothing of the placeholder.
  const std::string far_address(60, '1');  // pushes it beyond byte 255
  const std::string filler(200, 'x');
  const Row rows[] = {
      {"%address% %domain% %hostname%", "2:250/100", "fidonet", "10.1.1.1",
       "2:250/100 fidonet 10.1.1.1"},
      {"%ADDRESS%|%Domain%|%hostNAME%", "2:250/100", "fidonet", "h", "2:250/100|fidonet|h"},
      {"node %address%@%domain% %address%", "1:1/1", "d", "h", "node 1:1/1@d 1:1/1"},
      {"%address% %hostname%:%port% %% 100%", "1:1/1", "d", "h", "1:1/1 h:%port% %% 100%"},
      {"%addres% %domain", "1:1/1", "d", "h", "%addres% %domain"},
      {"no placeholders", "1:1/1", "d", "h", "no placeholders"},
      {"", "1:1/1", "d", "h", ""},
      // Values inserted earlier are searched by the later steps, the host never.
      {"%domain%", "1:1/1", "x%HOSTNAME%y", "h.example", "xh.exampley"},
      {"%address%", "1:1/%domain%", "fidonet", "h", "1:1/fidonet"},
      {"%hostname%", "1:1/1", "d", "%address%%domain%", "%address%%domain%"},
      {"%domain%", "1:1/1", "%domain%", "h", "%domain%"},
      // Each step keeps its first 255 bytes; a placeholder pushed past them is lost.
      {"%address%" + filler + "%hostname%", cut_address, "d", "h", cut_address + filler + "%hostn"},
      {"%address%" + filler + "%hostname%", far_address, "d", "h",
       (far_address + filler).substr(0, 255)},
  };
  for (const Row& row : rows) {
    TextArena arena;
    const NodeEntry entry{MakeOwnedText(arena, Str255::FromView(row.address)),
                          MakeOwnedText(arena, Str255::FromView(row.domain)),
                          MakeOwnedText(arena, Str255::FromView(row.host)), OwnedText()};
    // FormatNodeLine runs the steps one after another. NodeLineTemplate falls back on it when one
    // pass could give another line, so these rows also fix what the fast way has to produce.
    EXPECT_EQ(FormatNodeLine(Str255::FromView(row.format), entry).View(), row.expected)
        << "format \"" << row.format << "\"";
  }
}

class NodeFileWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A random number in the name keeps test processes running at the same time out of each
    // other's folder.
    folder_ = std::filesystem::temp_directory_path() /
              ("vantrope_writer_" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(folder_);
    console_path_ = folder_ / "console.txt";
    ASSERT_TRUE(console_.CreateForWriting(Str255::FromView(console_path_.string())));
    settings_.FORMAT = "%address% %domain% %hostname%";
  }
  void TearDown() override {
    // Windows refuses to remove a file that is still open.
    console_.Close();
    // With an error code remove_all reports a failure instead of throwing it, so a folder left
    // behind does not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  void Offer(const char* address, const char* domain, const char* host) {
    registry_.OfferNode(TestAddress(address), domain, host);
  }
  bool Write(const std::string& node_file) {
    settings_.NODEFILE = Str255::FromView(node_file);
    return NodeFileWriter(settings_, registry_, console_);
  }
  std::string ConsoleText() {
    // Closed first, so that the messages are in the file before it is read. TearDown then closes
    // the console a second time.
    console_.Close();
    return ReadWholeFile(console_path_);
  }

  std::filesystem::path folder_;
  std::filesystem::path console_path_;
  Console console_;
  Settings settings_;
  ExcludeList excludes_;
  // Members are built in the order they are declared, so excludes_ has to stay above registry_,
  // which is built from it.
  NodeRegistry registry_{excludes_};
};

TEST_F(NodeFileWriterTest, OneLinePerEntryInRegistryOrder) {
  Offer("2:250/100", "fidonet", "10.1.1.1");
  Offer("1:1/1", "fidonet", "h1");
  Offer("2:250/100.1", "fidonet", "[::1]:24555");
  const std::filesystem::path node_file = folder_ / "nodes.inc";
  ASSERT_TRUE(Write(node_file.string()));
  EXPECT_EQ(ReadWholeFile(node_file),
            "1:1/1 fidonet h1\r\n"
            "2:250/100 fidonet 10.1.1.1\r\n"
            "2:250/100.1 fidonet [::1]:24555\r\n");
  EXPECT_EQ(ConsoleText(), "");
}

// A value that brings a placeholder in is searched by the later steps also when it comes
// from the registry: a domain's, or a host offered one by one.
TEST_F(NodeFileWriterTest, PlaceholdersInHeldTextsAreReplacedByTheLaterSteps) {
  // The domain step gives "1:1/1 d%hostname% %hostname%", and the host step then replaces both
  // placeholders: "1:1/1 dh h".
  Offer("1:1/1", "d%hostname%", "h");
  Offer("1:1/2", "plain", "h");
  const std::filesystem::path node_file = folder_ / "nodes.inc";
  ASSERT_TRUE(Write(node_file.string()));
  EXPECT_EQ(ReadWholeFile(node_file), "1:1/1 dh h\r\n1:1/2 plain h\r\n");

  // Offered after a write: the next one puts the registry in order again and so includes it. The
  // host step gives "x%hosts%", whose placeholder the last step replaces with the host list, here
  // the same text: "x" + "x%hosts%". What that step inserts is not searched again.
  Offer("1:1/3", "plain", "x%hosts%");
  settings_.FORMAT = "%address% %hostname%";
  ASSERT_TRUE(Write(node_file.string()));
  EXPECT_EQ(ReadWholeFile(node_file), "1:1/1 h\r\n1:1/2 h\r\n1:1/3 xx%hosts%\r\n");
}

TEST_F(NodeFileWriterTest, EmptyRegistryEmptiesTheFile) {
  const std::filesystem::path node_file = folder_ / "nodes.inc";
  std::ofstream(node_file) << "old content\n";
  ASSERT_TRUE(Write(node_file.string()));
  EXPECT_EQ(ReadWholeFile(node_file), "");
  // Needed beside the comparison above, which a missing file would pass too.
  EXPECT_TRUE(std::filesystem::exists(node_file));
}

TEST_F(NodeFileWriterTest, EmptyFormatGivesEmptyLines) {
  Offer("1:1/1", "d", "h");
  Offer("1:1/2", "d", "h");
  Offer("1:1/3", "d", "h");
  settings_.FORMAT = "";
  const std::filesystem::path node_file = folder_ / "nodes.inc";
  ASSERT_TRUE(Write(node_file.string()));
  EXPECT_EQ(ReadWholeFile(node_file), "\r\n\r\n\r\n");
}

TEST_F(NodeFileWriterTest, NodeFileThatCannotBeCreated) {
  Offer("1:1/1", "d", "h");
  // With the folder in front the name is longer than 255 bytes. The message starts with 19 bytes
  // up to the opening quote, so 236 bytes of the name fit and the closing quote is cut off.
  const std::string long_name = (folder_ / "missing" / std::string(240, 'n')).string();
  const struct {
    std::string name;
    std::string message;
  } rows[] = {
      {folder_.string(), "! cannot write to \"" + folder_.string() + "\"\r\n"},
      {(folder_ / "missing" / "nodes.inc").string(),
       "! cannot write to \"" + (folder_ / "missing" / "nodes.inc").string() + "\"\r\n"},
      // The line is cut at 255 bytes like any text.
      {long_name.substr(0, 255), ("! cannot write to \"" + long_name).substr(0, 255) + "\r\n"},
  };
  for (const auto& row : rows) {
    // A console for each row, because it must be closed before its file can be compared.
    Console console;
    const std::filesystem::path console_path = folder_ / "failure.txt";
    ASSERT_TRUE(console.CreateForWriting(Str255::FromView(console_path.string())));
    settings_.NODEFILE = Str255::FromView(row.name);
    EXPECT_FALSE(NodeFileWriter(settings_, registry_, console)) << row.name;
    console.Close();
    EXPECT_EQ(ReadWholeFile(console_path), row.message);
  }
}

TEST_F(NodeFileWriterTest, WriteFailureAfterCreationIsReported) {
  // The Linux device /dev/full can be opened, but writes to it fail for want of space, which
  // reaches the failure path after creation.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  Offer("1:1/1", "d", "h");
  EXPECT_FALSE(Write("/dev/full"));
  EXPECT_EQ(ConsoleText(), "! cannot write to \"/dev/full\"\r\n");
}

// The thread count as the platform gives it (VANTROPE_THREADS); empty: the default.
void SetThreads(const char* threads) {
#if defined(_WIN32)
  _putenv_s("VANTROPE_THREADS", threads);
#else
  // An empty value would still leave the variable set, so it is removed; on Windows _putenv_s does
  // that itself when given an empty string.
  if (*threads == 0) {
    unsetenv("VANTROPE_THREADS");
  } else {
    setenv("VANTROPE_THREADS", threads, 1);
  }
#endif
}

// 20000 entries are above kEntriesForThreads (16384). With 4 threads three formatters and the
// calling thread share 5 pieces of up to 4096 entries.
TEST_F(NodeFileWriterTest, LinesMadeOnThreadsGiveTheFileOfOneThread) {
  // Enough entries for threads, in two domains.
  for (int node = 0; node < 20000; ++node) {
    // Built by appending: g++ 12 at -O3 sees a false overlap in "text" + std::string.
    std::string address = "2:";
    address.append(std::to_string(node / 300)).append("/").append(std::to_string(node % 300));
    std::string host = "h";
    host.append(std::to_string(node));
    Offer(address.c_str(), node % 3 == 0 ? "fido" : "fidonet", host.c_str());
  }
  const std::filesystem::path one = folder_ / "one.inc";
  const std::filesystem::path many = folder_ / "many.inc";
  SetThreads("1");
  ASSERT_TRUE(Write(one.string()));
  SetThreads("4");
  ASSERT_TRUE(Write(many.string()));
  const bool to_full_device = std::filesystem::exists("/dev/full");
  // Still with four threads, so this covers a failing write while pieces are handed on. Without
  // the device it stays false, and the check below holds either way.
  const bool full_device_written = to_full_device && Write("/dev/full");
  SetThreads("");
  // Guards the comparison that follows, which two empty files would also pass.
  EXPECT_GT(std::filesystem::file_size(one), 20000u * 12);
  EXPECT_EQ(ReadWholeFile(many), ReadWholeFile(one));
  EXPECT_FALSE(full_device_written);
  EXPECT_EQ(ConsoleText(), to_full_device ? "! cannot write to \"/dev/full\"\r\n" : "");
}

TEST_F(NodeFileWriterTest, EmptyNodeFileNameWritesToStandardOutput) {
  if (platform::CurrentPlatform().DirectorySeparator() == '\\') {
    GTEST_SKIP() << "captured output is read back in text mode on Windows, which folds CR LF; "
                    "the end-to-end cases check the bytes there";
  }
  Offer("1:1/1", "d", "h");
  Offer("1:1/2", "d", "h");
  ::testing::internal::CaptureStdout();
  const bool written = Write("");
  // The capture ends before the checks, so that their own failure messages are not swallowed by
  // it.
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(written);
  EXPECT_EQ(printed, "1:1/1 d h\r\n1:1/2 d h\r\n");
  EXPECT_EQ(ConsoleText(), "");
}

}  // namespace
}  // namespace vantrope
