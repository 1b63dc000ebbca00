// The program entry: hands the command line to the driver.
#include <string_view>
#include <vector>

#include "app/driver.h"
#include "app/runtime_error.h"

int main(int argc, char** argv) {
  // Before the first allocation, the command line's own included: memory can run out
  // there too, and must end the run with "! out of memory" like anywhere else.
  vantrope::InstallRuntimeErrorHandlers();
  std::vector<std::string_view> parameters;
  for (int i = 1; i < argc; ++i)
    parameters.emplace_back(argv[i]);
  return vantrope::RunProgram(parameters, argc > 0 ? argv[0] : nullptr);
}
