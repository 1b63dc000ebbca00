// The two runtime errors that end a run at once: memory exhausted and the node registry
// full. Each prints its one line on the console registered here (ending a progress line
// that is still open first) and ends the process with exit status 4. Nothing is written
// to the node file, which is only created after every list has been read.
#ifndef VANTROPE_TEXT_RUNTIME_ERROR_H_
#define VANTROPE_TEXT_RUNTIME_ERROR_H_

namespace vantrope {

class LineFile;

// The console the reports go to; without one they go straight to standard output.
void SetRuntimeErrorConsole(LineFile* console);

// Routes failed allocations of operator new to FailOutOfMemory.
void InstallOutOfMemoryHandler();

[[noreturn]] void FailOutOfMemory();   // "! out of memory"
[[noreturn]] void FailTooManyNodes();  // "! too many nodes"

}  // namespace vantrope

#endif  // VANTROPE_TEXT_RUNTIME_ERROR_H_
