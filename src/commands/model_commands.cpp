#include "commands/model_commands.h"

#include <cctype>

#include "base/text_encoding.h"
#include "commands/run_settings.h"
#include "files/model_file.h"
#include "files/readable_model.h"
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

// PATH as a message names it; a model given as text in memory has no name to show.
std::string shown_file_name(std::string_view PATH) {
  if (PATH.starts_with("/proc/self/fd/")) return {};
  return std::string(PATH);
}

// The extra text of a refused load: the name of a file that cannot be opened (with
// the system's reason when it is not simply missing), else where the fault lies.
DGLSTYPE refusal_text(const ZVDATA& zv, MSGCODE code, std::string_view PATH, FaultPlace place) {
  if (code == ERRNOFILE) {
    std::string named(PATH);
    if (!place.reason.empty()) named += " (" + place.reason + ")";
    return DGLSTYPE(named);
  }
  place.file = shown_file_name(PATH);
  return DGLSTYPE(fault_place_text(zv.LANGUAGE, code, place));
}

// True when PATH ends in ".MOD" (any letter case).
bool has_mod_extension(std::string_view PATH) {
  if (PATH.size() < 4) return false;
  std::string ext(PATH.substr(PATH.size() - 4));
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".MOD";
}

// Loads PATH into *DPTR in the format its extension names; a file without either
// extension (a model given as text) in the format its bytes look like.
void load_any_model(ZVDATA& zv, std::string_view PATH, ModelLoadInfo& info,
                    std::vector<ReadableFault>& faults, int& more) {
  std::string bytes;
  const MSGCODE code = read_model_bytes(PATH, bytes, info.place);
  if (code != ERROK) {
    INITMOD(*zv.DPTR);
    zv.GMOD = zv.DPTR;
    zv.GERROR = code;
    return;
  }
  const bool readable =
      is_readable_model_name(PATH) || (!has_mod_extension(PATH) && looks_readable(bytes));
  if (readable) {
    info.start_values_found = -1;  // named, not counted by position
    load_readable_bytes(zv, bytes, faults, more);
  } else {
    load_model_bytes(zv, bytes, info);
  }
}

// The faults of a readable model as the outcome holds them: every one as terminal
// text, and as many as fit after the message line for the message box.
void take_faults(ZVDATA& zv, std::string_view PATH, const std::vector<ReadableFault>& faults,
                 int more, LoadOutcome& out) {
  const std::string file = shown_file_name(PATH);
  std::string box;
  for (const ReadableFault& f : faults) {
    out.faults.push_back(readable_fault_line(zv, file, f));
    box += "\r" + utf8_to_latin1(out.faults.back());
  }
  if (more > 0) {
    out.faults.push_back("... " + std::to_string(more) + " more");
    box += "\r" + out.faults.back();
  }
  out.addinfo = box;
}

// Load as the Load command does; without COMPUTE_START_VALUES the functions and
// substitutions keep the start values the file gives (a conversion keeps them).
LoadOutcome load_model(ZVDATA& zv, std::string_view PATH, bool compute_start_values);

}  // namespace

std::string load_outcome_text(ZVDATA& zv, const LoadOutcome& out) {
  if (!out.faults.empty()) {
    std::string text;
    for (const std::string& f : out.faults) text += f + "\n";
    return text;
  }
  if (out.code == ERROK) return {};
  return message_terminal_text(zv, out.code, out.addinfo.view(), out.level) + "\n";
}

std::string start_value_count_warning(const ZVDATA& zv, const LoadOutcome& out) {
  if (!out.loaded || out.start_values_found == out.start_values_expected) return {};
  std::string text = latin1_to_utf8(zv.MODELNAME.view()) + ": ";
  text += latin1_to_utf8(load_detail_text(zv.LANGUAGE, LDSTARTCOUNT, out.start_values_expected,
                                          out.start_values_found));
  return text + "\n";
}

DGLSTYPE start_value_failure_text(const ZVDATA& zv) {
  DGLSTYPE text;
  if (zv.GERROR == ERRINVREDEF) {
    text = ", bei ";
    text += zv.GRESNAME.view();
  }
  return text;
}

LoadOutcome load_model_command(ZVDATA& zv, std::string_view PATH) {
  return load_model(zv, PATH, true);
}

LoadOutcome load_model_as_written(ZVDATA& zv, std::string_view PATH) {
  return load_model(zv, PATH, false);
}

namespace {

LoadOutcome load_model(ZVDATA& zv, std::string_view PATH, bool compute_start_values) {
  if (!begin_model_build(zv, false)) return refuse(zv, ERRNOMEM, {});
  zv.NEWMODFLG = true;
  zv.MODELNAME = PATH;
  ModelLoadInfo info;
  std::vector<ReadableFault> faults;
  int more = 0;
  load_any_model(zv, PATH, info, faults, more);
  LoadOutcome out;
  out.start_values_found = info.start_values_found;
  zv.GNOSIMUL = false;
  if (zv.GERROR == IFNOTSTABIL) {
    policy_failure(zv, out);
    zv.GNOSIMUL = true;
    zv.GERROR = ERROK;
  }
  if (zv.GERROR != ERROK) {
    zv.MODELNAME = "MODEL.MOD";
    if (!faults.empty()) {
      LoadOutcome r = refuse(zv, faults.front().code, {});
      take_faults(zv, PATH, faults, more, r);
      return r;
    }
    // A file that is not there is named, so the user sees which name was looked for;
    // any other fault says where it lies.
    return refuse(zv, zv.GERROR, refusal_text(zv, zv.GERROR, PATH, info.place));
  }
  out.start_values_expected = zv.DPTR->NOFVAR;
  if (out.start_values_found < 0) out.start_values_found = out.start_values_expected;
  if (compute_start_values) {
    RESETFUNCVALUES(*zv.DPTR);
    RESETSUBST(*zv.DPTR);
    zv.GMOD = zv.DPTR;
    if (CALCENDOGEN(zv) != ERROK) return refuse(zv, zv.GERROR, start_value_failure_text(zv));
  }
  accept_built_model(zv);
  zv.PCOND = PUNDEFINED;
  zv.MAGICIDX = 0;
  zv.GERROR = ERROK;
  out.loaded = true;
  return out;
}

}  // namespace

}  // namespace zv
