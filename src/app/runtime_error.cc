#include "app/runtime_error.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "app/exit_status.h"
#include "io/console.h"
#include "platform/platform.h"

namespace vantrope {
namespace {

Console* runtime_error_console = nullptr;

[[noreturn]] void Fail(const char* message) {
  // A node file being replaced keeps its old contents.
  platform::CurrentPlatform().AbandonReplacement();
  // A fatal error met while this one is reported is reported straight to standard output
  // instead.
  static std::atomic<bool> reporting{false};
  if (runtime_error_console != nullptr && !reporting.exchange(true)) {
    if (!runtime_error_console->AtLineStart()) runtime_error_console->EndLine();
    runtime_error_console->WriteText(Str255(message));
    runtime_error_console->EndLine();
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
