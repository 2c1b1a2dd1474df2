#include "commands/model_commands.h"

#include "files/model_file.h"
#include "model/model_builder.h"
#include "simulation/equation_groups.h"
#include "simulation/policies.h"

namespace zv {
namespace {

// The message of a stored policy that does not check: simulation is not offered.
void policy_failure(ZVDATA& zv, LoadOutcome& out) {
  // The loader only learns that the policy fails; the full check names the culprit.
  zv.GMOD = zv.DPTR;
  CHECKPOLITICS(zv);
  out.code = static_cast<MSGCODE>(zv.GPOLREPORT.ERRID);
  out.addinfo = zv.GRESNAME.view();
  out.addinfo += ".\r\r";
  out.addinfo += zv.LANGUAGE == GERMAN ? "\xdc"
                                         "berpr\xfc"
                                         "fen Sie die Politik ! Keine Simulationen m\xf6glich."
                                       : "Check the politic-section ! Simulation disabled.";
  out.level = INFO;
}

// Drops the model being loaded and reports code with its extra text.
LoadOutcome refuse(ZVDATA& zv, MSGCODE code, const DGLSTYPE& addinfo) {
  LoadOutcome out;
  out.code = code;
  out.addinfo = addinfo;
  discard_built_model(zv);
  zv.GERROR = ERROK;
  return out;
}

}  // namespace

DGLSTYPE start_value_failure_text(const ZVDATA& zv) {
  DGLSTYPE text;
  if (zv.GERROR == ERRINVREDEF) {
    text = ", bei ";
    text += zv.GRESNAME.view();
  }
  return text;
}

LoadOutcome load_model_command(ZVDATA& zv, std::string_view PATH) {
  if (!begin_model_build(zv, false)) return refuse(zv, ERRNOMEM, {});
  zv.NEWMODFLG = true;
  zv.MODELNAME = PATH;
  LOADMODEL(zv, PATH);
  LoadOutcome out;
  zv.GNOSIMUL = false;
  if (zv.GERROR == IFNOTSTABIL) {
    policy_failure(zv, out);
    zv.GNOSIMUL = true;
    zv.GERROR = ERROK;
  }
  if (zv.GERROR != ERROK) {
    zv.MODELNAME = "MODEL.MOD";
    // A file that is not there is named, so the user sees which name was looked for.
    DGLSTYPE named;
    if (zv.GERROR == ERRNOFILE) named = PATH;
    return refuse(zv, zv.GERROR, named);
  }
  RESETFUNCVALUES(*zv.DPTR);
  RESETSUBST(*zv.DPTR);
  zv.GMOD = zv.DPTR;
  if (CALCENDOGEN(zv) != ERROK) return refuse(zv, zv.GERROR, start_value_failure_text(zv));
  accept_built_model(zv);
  zv.PCOND = PUNDEFINED;
  zv.MAGICIDX = 0;
  zv.GERROR = ERROK;
  out.loaded = true;
  return out;
}

}  // namespace zv
