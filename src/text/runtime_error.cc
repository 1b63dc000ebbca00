/*
 * Both reports end in Fail, which writes one line to the registered console, or to a temporary one
 * on standard output, and then ends the process.
 */
#include "text/runtime_error.h"

#include <cstdlib>
#include <new>

#include "app/exit_status.h"
#include "text/line_file.h"

namespace vantrope {
namespace {

// Not owned: a registered console must stay alive until it is replaced or reset to null.
LineFile* runtime_error_console = nullptr;

[[noreturn]] void Fail(const char* message) {
  if (runtime_error_console != nullptr) {
    if (!runtime_error_console->AtLineStart()) runtime_error_console->EndLine();
    runtime_error_console->WriteText(Str255(message));
    runtime_error_console->EndLine();
  } else {
    LineFile console;
    console.AttachStandardOutput();
    console.WriteText(Str255(message));
    console.EndLine();
  }
  // Skips destructors and atexit handlers.
  std::_Exit(static_cast<int>(ExitStatus::kRuntimeError));
}

}  // namespace

void SetRuntimeErrorConsole(LineFile* console) {
  runtime_error_console = console;
}

void InstallOutOfMemoryHandler() {
  // Since the handler never returns, operator new neither retries nor throws.
  std::set_new_handler([] { FailOutOfMemory(); });
}

void FailOutOfMemory() {
  Fail("! out of memory");
}

void FailTooManyNodes() {
  Fail("! too many nodes");
}

}  // namespace vantrope
