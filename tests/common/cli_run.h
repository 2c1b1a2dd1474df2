// Runs one invocation of the batch front end in the test's own process and keeps
// its exit status and both outputs.
#pragma once

#include <sstream>
#include <string>

#include "cli/commands.h"

namespace zv::cli::testing_support {

struct Result {
  int status;
  std::string out, err;
};

inline Result run(const Args& args) {
  std::ostringstream out, err;
  const int status = run_cli(args, out, err);
  return {status, out.str(), err.str()};
}

}  // namespace zv::cli::testing_support
