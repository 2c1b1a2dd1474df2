#include "cli/commands.h"

namespace zv::cli {

// Placeholder until the expression compiler lands.
int cmd_formula(const Args&, std::ostream&, std::ostream& err) {
  err << "zorvek formula: not available yet\n";
  return 2;
}

}  // namespace zv::cli
