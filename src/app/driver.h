// The program driver: banner, command line, then the stages of a run in their fixed order
// (configuration, registry, sources, totals, node file). What a stage creates is freed
// when it goes out of scope. Returns the process exit status.
#ifndef VANTROPE_APP_DRIVER_H_
#define VANTROPE_APP_DRIVER_H_

#include <string_view>
#include <vector>

namespace vantrope {

// parameters excludes the executable; argv0 is used only where the platform cannot name
// the running executable otherwise.
int RunProgram(const std::vector<std::string_view>& parameters, const char* argv0);

}  // namespace vantrope

#endif  // VANTROPE_APP_DRIVER_H_
