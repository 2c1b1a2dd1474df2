#include "commands/batch_session.h"

#include "model/model_builder.h"

namespace zv {

LoadOutcome open_batch_session(ZVDATA& zv, const RunSettings& s, std::string_view path) {
  INITSIMDESCR(zv.SDESCR);
  apply_session_switches(zv, s);
  LoadOutcome out = load_model_command(zv, path);
  // The load set the method the file names; a method typed for this run wins.
  apply_given_method(zv, s);
  return out;
}

}  // namespace zv
