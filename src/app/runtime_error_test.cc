#include "app/runtime_error.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "app/exit_status.h"
#include "io/console.h"
#include "io/line_writer.h"
#include "testing/text_testing.h"

namespace vantrope {
namespace {

const int kRuntimeError = static_cast<int>(ExitStatus::kRuntimeError);

// Runs failure in a child process whose console is a file holding the text before (a line
// of its own when ended); what the file then holds. The file is named after the test, in
// the current folder: where the child is a new process that runs the test again from its
// start (as on Windows), it must arrive at the same name as the parent.
template <typename Failure>
std::string ConsoleAfter(const char* before, bool ended, Failure failure) {
  const std::string path = std::string("runtime_error_test.") +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
  std::remove(path.c_str());
  EXPECT_EXIT(
      {
        Console console;
        console.CreateForWriting(Str255::FromView(path));
        console.WriteText(before);
        if (ended) console.EndLine();
        const ScopedRuntimeErrorConsole fatal_reports(console);
        InstallRuntimeErrorHandlers();
        failure();
      },
      ::testing::ExitedWithCode(kRuntimeError), "");
  const std::string console = testing::TempFolder::Read(path);
  std::remove(path.c_str());
  return console;
}

TEST(RuntimeErrorDeathTest, EachReportStandsOnALineOfItsOwn) {
  EXPECT_EQ(ConsoleAfter("", false, [] { FailOutOfMemory(); }), "! out of memory\r\n");
  EXPECT_EQ(ConsoleAfter("* done", true, [] { FailTooManyNodes(); }),
            "* done\r\n! too many nodes\r\n");
  // A progress line still open is ended first.
  EXPECT_EQ(ConsoleAfter("* nodelist \"a\"", false, [] { FailTooManyNodes(); }),
            "* nodelist \"a\"\r\n! too many nodes\r\n");
}

// Threads that run out of memory at once (the parsing threads of a long list can) make one
// report: none of the others goes to standard output either.
TEST(RuntimeErrorDeathTest, ThreadsFailingAtOnceMakeOneReport) {
  const std::string output = "runtime_error_test.ThreadsFailingAtOnce.out";
  EXPECT_EQ(ConsoleAfter("* parsing", false,
                         [&] {
                           if (std::freopen(output.c_str(), "wb", stdout) == nullptr) return;
                           std::atomic<bool> go{false};
                           std::vector<std::thread> threads;
                           threads.reserve(8);
                           for (int i = 0; i < 8; ++i) {
                             threads.emplace_back([&go] {
                               while (!go.load()) {
                               }
                               FailOutOfMemory();
                             });
                           }
                           go.store(true);
                           for (std::thread& thread : threads)
                             thread.join();
                         }),
            "* parsing\r\n! out of memory\r\n");
  EXPECT_EQ(testing::TempFolder::Read(output), "");
  std::remove(output.c_str());
}

TEST(RuntimeErrorDeathTest, AFailedAllocationEndsTheRunAsOutOfMemory) {
  EXPECT_EQ(ConsoleAfter("", false, [] { std::get_new_handler()(); }), "! out of memory\r\n");
}

TEST(RuntimeErrorDeathTest, AFileBeingReplacedKeepsItsOldContents) {
  const std::string name = std::string("runtime_error_test.") +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".inc";
  std::ofstream(name, std::ios::binary) << "old\r\n";
  EXPECT_EQ(ConsoleAfter("* written", true,
                         [&] {
                           LineWriter node_file;
                           node_file.CreateReplacing(Str255::FromView(name));
                           node_file.WriteText("new");
                           node_file.EndLine();
                           FailOutOfMemory();
                         }),
            "* written\r\n! out of memory\r\n");
  EXPECT_EQ(testing::TempFolder::Read(name), "old\r\n");
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    EXPECT_NE(entry.path().filename().string().rfind(name + ".", 0), 0u)
        << "left behind: " << entry.path();
  }
  std::remove(name.c_str());
}

TEST(RuntimeErrorDeathTest, WithoutAConsoleTheReportStillEndsTheRun) {
  EXPECT_EXIT(
      {
        InstallRuntimeErrorHandlers();
        FailOutOfMemory();
      },
      ::testing::ExitedWithCode(kRuntimeError), "");
}

}  // namespace
}  // namespace vantrope
