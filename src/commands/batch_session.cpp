#include "commands/batch_session.h"

#include "model/model_builder.h"

namespace zv {

LoadOutcome open_batch_session(ZVDATA& zv, const RunSettings& s, std::string_view path) {
  INITSIMDESCR(zv.SDESCR);
  apply_session_switches(zv, s);
  return load_model_command(zv, path);
}

}  // namespace zv
