// The two states in which a run cannot go on: heap memory exhausted and the node registry
// full. Code at any level reports them with FailOutOfMemory or FailTooManyNodes and does
// not come back; how the run then ends (the message, the exit status) belongs to the
// application, which installs the handler (app/runtime_error.h).
#ifndef VANTROPE_TEXT_FATAL_ERROR_H_
#define VANTROPE_TEXT_FATAL_ERROR_H_

namespace vantrope {

enum class FatalError { kOutOfMemory, kTooManyNodes };

// Must not return. Without a handler a fatal error aborts the process.
using FatalErrorHandler = void (*)(FatalError error);

void SetFatalErrorHandler(FatalErrorHandler handler);

[[noreturn]] void RaiseFatalError(FatalError error);

[[noreturn]] inline void FailOutOfMemory() {
  RaiseFatalError(FatalError::kOutOfMemory);
}
[[noreturn]] inline void FailTooManyNodes() {
  RaiseFatalError(FatalError::kTooManyNodes);
}

}  // namespace vantrope

#endif  // VANTROPE_TEXT_FATAL_ERROR_H_
