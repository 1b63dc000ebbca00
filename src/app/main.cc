// The program entry: hands the command line to the driver.
#include <string_view>
#include <vector>

#include "app/driver.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> parameters;
  for (int i = 1; i < argc; ++i)
    parameters.emplace_back(argv[i]);
  return vantrope::RunProgram(parameters, argc > 0 ? argv[0] : nullptr);
}
