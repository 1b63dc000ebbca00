#include "app/runtime_error.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>

#include "app/exit_status.h"
#include "io/console.h"
#include "platform/platform.h"

namespace vantrope {
namespace {

Console* runtime_error_console = nullptr;

// Straight to standard output: nothing here takes heap memory, which is what may have run
// out.
void WriteToStandardOutput(const char* message) {
  const Str255 line = Str255(message) + Str255("\r\n");
  platform::Platform& platform = platform::CurrentPlatform();
  platform::FileHandle output;
  platform.CreateForWriting(Str255(), &output);
  platform.WriteBytes(output, line.Bytes(), line.Length());
}

[[noreturn]] void Fail(const char* message) {
  // The first thread to fail reports and ends the run. Another that fails meanwhile (the
  // parsing threads may all run out of memory at once) waits for that end; one that fails
  // again while it reports reports straight to standard output.
  static std::atomic<std::thread::id> reporting_thread{};
  std::thread::id reporter{};
  if (!reporting_thread.compare_exchange_strong(reporter, std::this_thread::get_id())) {
    if (reporter != std::this_thread::get_id()) {
      for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
    }
    WriteToStandardOutput(message);
    std::_Exit(static_cast<int>(ExitStatus::kRuntimeError));
  }
  // A node file being replaced keeps its old contents.
  platform::CurrentPlatform().AbandonReplacement();
  if (runtime_error_console != nullptr) {
    if (!runtime_error_console->AtLineStart()) runtime_error_console->EndLine();
    runtime_error_console->WriteText(Str255(message));
    runtime_error_console->EndLine();
  } else {
    WriteToStandardOutput(message);
  }
  std::_Exit(static_cast<int>(ExitStatus::kRuntimeError));
}

}  // namespace

ScopedRuntimeErrorConsole::ScopedRuntimeErrorConsole(Console& console) {
  runtime_error_console = &console;
}

ScopedRuntimeErrorConsole::~ScopedRuntimeErrorConsole() {
  runtime_error_console = nullptr;
}

void InstallRuntimeErrorHandlers() {
  SetFatalErrorHandler([](FatalError error) {
    Fail(error == FatalError::kTooManyNodes ? "! too many nodes" : "! out of memory");
  });
  std::set_new_handler([] { FailOutOfMemory(); });
}

}  // namespace vantrope
