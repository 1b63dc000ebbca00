// How a run ends on one of the two fatal errors (text/fatal_error.h): memory exhausted and
// the node registry full. Each prints its one line on the console registered here (ending
// a progress line that is still open first) and ends the process with exit status 4.
// Nothing is written to the node file, which is only created after every list has been
// read; a temporary file of its replacement is removed. The report takes no heap memory
// when the console is standard output.
#ifndef VANTROPE_APP_RUNTIME_ERROR_H_
#define VANTROPE_APP_RUNTIME_ERROR_H_

#include "text/fatal_error.h"

namespace vantrope {

class Console;

// Makes console the one the reports go to for as long as the guard lives; without one
// they go straight to standard output. Guards do not nest: the console goes with the
// scope that owns it.
class ScopedRuntimeErrorConsole {
 public:
  explicit ScopedRuntimeErrorConsole(Console& console);
  ~ScopedRuntimeErrorConsole();
  ScopedRuntimeErrorConsole(const ScopedRuntimeErrorConsole&) = delete;
  ScopedRuntimeErrorConsole& operator=(const ScopedRuntimeErrorConsole&) = delete;
};

// Makes fatal errors, and failed allocations of operator new, end the run this way:
// "! out of memory" or "! too many nodes", exit status 4.
void InstallRuntimeErrorHandlers();

}  // namespace vantrope

#endif  // VANTROPE_APP_RUNTIME_ERROR_H_
