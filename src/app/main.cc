// The program entry: hands the command line to the driver.
#include <string>
#include <string_view>
#include <vector>

#include "app/driver.h"
#include "app/runtime_error.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  // Before the first allocation, the command line's own included: memory can run out
  // there too, and must end the run with "! out of memory" like anywhere else.
  vantrope::InstallRuntimeErrorHandlers();
  const std::vector<std::string> arguments =
      vantrope::platform::CurrentPlatform().CommandLineParameters(argc, argv);
  const std::vector<std::string_view> parameters(arguments.begin(), arguments.end());
  return vantrope::RunProgram(parameters, argc > 0 ? argv[0] : nullptr);
}
