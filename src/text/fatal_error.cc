#include "text/fatal_error.h"

#include <atomic>
#include <cstdlib>

namespace vantrope {
namespace {

std::atomic<FatalErrorHandler> fatal_error_handler{nullptr};

}  // namespace

void SetFatalErrorHandler(FatalErrorHandler handler) {
  fatal_error_handler.store(handler);
}

void RaiseFatalError(FatalError error) {
  const FatalErrorHandler handler = fatal_error_handler.load();
  if (handler != nullptr) handler(error);
  // A handler that came back, or none at all: the run still cannot go on.
  std::abort();
}

}  // namespace vantrope
