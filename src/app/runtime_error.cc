#include "app/runtime_error.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "app/exit_status.h"
#include "io/line_file.h"
#include "platform/platform.h"

namespace vantrope {
namespace {

LineFile* runtime_error_console = nullptr;

[[noreturn]] void Fail(const char* message) {
  // A node file being replaced keeps its old contents.
  platform::CurrentPlatform().AbandonReplacement();
  // A fatal error met while this one is reported (the console's file buffer could not be
  // had, say) is reported straight to standard output instead.
  static std::atomic<bool> reporting{false};
  if (runtime_error_console != nullptr && !reporting.exchange(true)) {
    if (!runtime_error_console->AtLineStart()) runtime_error_console->EndLine();
    runtime_error_console->WriteText(Str255(message));
    runtime_error_console->EndLine();
    // Closing writes out what a file console still holds; a standard stream stays open.
    runtime_error_console->Close();
  } else {
    // Straight to standard output: nothing here takes heap memory, which is what may
    // have run out.
    const Str255 line = Str255(message) + Str255("\r\n");
    platform::Platform& platform = platform::CurrentPlatform();
    platform::FileHandle output;
    platform.CreateForWriting(Str255(), &output);
    platform.WriteBytes(output, line.Bytes(), line.Length());
  }
  std::_Exit(static_cast<int>(ExitStatus::kRuntimeError));
}

}  // namespace

void SetRuntimeErrorConsole(LineFile* console) {
  runtime_error_console = console;
}

void InstallRuntimeErrorHandlers() {
  SetFatalErrorHandler([](FatalError error) {
    Fail(error == FatalError::kTooManyNodes ? "! too many nodes" : "! out of memory");
  });
  std::set_new_handler([] { FailOutOfMemory(); });
}

}  // namespace vantrope
