// The process exit statuses of a run.
#ifndef VANTROPE_APP_EXIT_STATUS_H_
#define VANTROPE_APP_EXIT_STATUS_H_

namespace vantrope {

enum class ExitStatus : int {
  kSuccess = 0,               // configuration read, node file written (warnings allowed)
  kHelpRequested = 1,         // usage line printed, nothing else done
  kConfigurationNotRead = 2,  // the configuration file could not be opened or read
  kNodeFileNotWritten = 3,    // the node file could not be created or written
  kRuntimeError = 4,          // out of memory, or the node registry is full
  kNodeFileKept = 5,          // the old node file kept on purpose: no list was read, or
                              // MAXSHRINK found the new one too short
};

}  // namespace vantrope

#endif  // VANTROPE_APP_EXIT_STATUS_H_
