#include "text/runtime_error.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "app/exit_status.h"
#include "text/line_file.h"
#include "text/text_testing.h"

namespace vantrope {
namespace {

using testing::TempFolder;

const int kRuntimeError = static_cast<int>(ExitStatus::kRuntimeError);

// Runs failure in a child process whose console is a file holding the text before (a line
// of its own when ended); what the file then holds.
template <typename Failure>
std::string ConsoleAfter(const TempFolder& folder, const char* before, bool ended,
                         Failure failure) {
  const std::string path = folder.Path("console.txt");
  EXPECT_EXIT(
      {
        LineFile console;
        console.CreateForWriting(Str255::FromView(path));
        console.WriteText(before);
        if (ended) console.EndLine();
        SetRuntimeErrorConsole(&console);
        failure();
      },
      ::testing::ExitedWithCode(kRuntimeError), "");
  return TempFolder::Read(path);
}

TEST(RuntimeErrorDeathTest, EachReportStandsOnALineOfItsOwn) {
  TempFolder folder;
  EXPECT_EQ(ConsoleAfter(folder, "", false, [] { FailOutOfMemory(); }), "! out of memory\r\n");
  EXPECT_EQ(ConsoleAfter(folder, "* done", true, [] { FailTooManyNodes(); }),
            "* done\r\n! too many nodes\r\n");
  // A progress line still open is ended first.
  EXPECT_EQ(ConsoleAfter(folder, "* nodelist \"a\"", false, [] { FailTooManyNodes(); }),
            "* nodelist \"a\"\r\n! too many nodes\r\n");
}

TEST(RuntimeErrorDeathTest, AFailedAllocationEndsTheRunAsOutOfMemory) {
  TempFolder folder;
  EXPECT_EQ(ConsoleAfter(folder, "", false,
                         [] {
                           InstallOutOfMemoryHandler();
                           std::get_new_handler()();
                         }),
            "! out of memory\r\n");
}

TEST(RuntimeErrorDeathTest, WithoutAConsoleTheReportStillEndsTheRun) {
  EXPECT_EXIT(
      {
        SetRuntimeErrorConsole(nullptr);
        FailOutOfMemory();
      },
      ::testing::ExitedWithCode(kRuntimeError), "");
}

}  // namespace
}  // namespace vantrope
