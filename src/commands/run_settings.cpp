/*
 * Applies a RunSettings to a session in stages. apply_session_switches sets the flags a load must
 * already see. apply_given_method runs after the load and puts back the method and tolerance the
 * user typed. apply_run_settings then takes the time options, the start values and the recorded
 * variables, in that order, and stops at the first fault. run_settings_fault_text turns that fault
 * into one terminal line.
 */
#include "commands/run_settings.h"

#include <string_view>
#include <utility>

#include "base/numbers.h"
#include "base/text_encoding.h"
#include "commands/run_option_table.h"
#include "commands/run_options.h"
#include "model/stack_reader.h"
#include "session/messages.h"
#include "session/random_values.h"
#include "simulation/methods.h"

namespace zv {
namespace {

// Reads the typed simulation options over the file's and checks them as the
// options dialog does; the fault, or none.
RunSettingsFault apply_times(ZVDATA& zv, const RunSettings& s) {
  if (s.times.empty()) return {};
  // Every text is read into a copy, so a refused text or a set that fails the check leaves
  // zv.SDESCR as it was; only a fully checked set is copied back.
  SIMDESCRTYPE scratch = zv.SDESCR;
  for (const TimeOptionValue& t : s.times) {
    // The member pointer picks the DIGDOUBLE field the flag names; a fault carries the flag and
    // the typed text, indented by two blanks, as its extra text.
    if (const MSGCODE res = read_typed_value(t.text, scratch.*t.slot); res != ERROK)
      return {t.flag, res, "  " + t.text};
  }
  // The check runs once all texts are read, so it sees the whole set; its fault names no single
  // option.
  if (const MSGCODE code = check_sim_options(scratch); code != ERROK) return {"", code, ""};
  zv.SDESCR = scratch;
  return {};
}

// One --set NAME=VALUE, split and in the core's single-byte form.
struct StartValue {
  std::string typed;  // as given, for messages
  std::string name, value;
  bool loop = false;
};

StartValue split_assignment(const std::string& typed) {
  // Without '=' the whole text is the name and the value is empty; "a = [1;2]" gives the name "a"
  // and the value " [1;2]".
  const std::size_t eq = typed.find('=');
  const std::string name(strip_blanks(typed.substr(0, eq)));
  StartValue v{typed, utf8_to_latin1(name),
               eq == std::string::npos ? std::string() : utf8_to_latin1(typed.substr(eq + 1))};
  // Only the first non-blank character decides: a value starting with '[' is a loop text.
  v.loop = without_blanks(v.value).starts_with('[');
  return v;
}

// Gives the named variables their values; the loop texts last, so that a loop can
// move to another variable once the old one has its number.
RunSettingsFault apply_start_values(ZVDATA& zv, const RunSettings& s) {
  // Every name is looked up before any value is set, so an unknown name refuses the list without
  // touching a variable.
  std::vector<std::pair<std::int16_t, StartValue>> values;
  for (const std::string& typed : s.sets) {
    StartValue v = split_assignment(typed);
    std::int16_t idx = 0;
    if (!LOOKVAR(zv.ACTMOD, v.name, idx)) {
      RunSettingsFault f{"--set " + typed, IFVARNOTFOUND, v.name};
      // This flag makes the fault text the plain error line with the name in brackets, not the
      // composed message.
      f.unknown_name = true;
      return f;
    }
    values.emplace_back(idx, std::move(v));
  }
  // Two passes: plain values first, loops second; with --set p=[1;10;1] --set q=3, q gets 3 before
  // p's loop is taken.
  for (const bool loops : {false, true}) {
    for (const auto& [idx, v] : values) {
      if (v.loop != loops) continue;
      const StartValueOutcome r = set_start_value(zv, zv.ACTMOD, idx, v.value);
      if (r.code != ERROK) return {"--set " + v.typed, r.code, r.addinfo};
    }
  }
  return {};
}

// The equation variables of the model, which alone can be recorded, for a message.
std::string recordable_names(const MODDESCR& m) {
  std::string names;
  // The indices below equation_count are the equation variables; names are joined with ", ".
  for (int i = 0; i < m.equation_count(); ++i)
    names += (i == 0 ? "" : ", ") + latin1_to_utf8(m.VDESCR[i].NAME.view());
  return names;
}

// Records the variables S names, and no others; the file's choice when S names none.
RunSettingsFault apply_recorded(ZVDATA& zv, const RunSettings& s) {
  if (s.record_vars.empty()) return {};
  MODDESCR& m = zv.ACTMOD;
  // One flag per equation variable; a found index at or past the count is a parameter.
  std::vector<bool> chosen(static_cast<std::size_t>(m.equation_count()), false);
  for (const std::string& name : s.record_vars) {
    std::int16_t idx = -1;
    const bool found = LOOKVAR(m, utf8_to_latin1(name), idx);
    if (found && idx < m.equation_count()) {
      chosen[static_cast<std::size_t>(idx)] = true;
      continue;
    }
    RunSettingsFault f{"--record-var " + name, IFVARNOTFOUND, utf8_to_latin1(name)};
    f.text = (found ? "'" + name + "' is a parameter, which has no chart"
                    : "the model has no variable '" + name + "'") +
             "; the variables it can record are: " + recordable_names(m);
    return f;
  }
  // Every equation variable's REC is overwritten, so the named ones replace the file's choice
  // rather than add to it.
  for (int i = 0; i < m.equation_count(); ++i)
    m.VDESCR[i].REC = chosen[static_cast<std::size_t>(i)];
  return {};
}

}  // namespace

TimeOptionValue time_option(const std::string& flag, const std::string& text) {
  const RunOption* o = run_option_by_flag(flag);
  // An unknown flag, or one that is no time option, gives an empty flag and a null slot.
  if (!o || o->kind != RunOptionKind::TIME) return {"", nullptr, text};
  return {o->flag, o->slot, text};
}

void apply_session_switches(ZVDATA& zv, const RunSettings& s) {
  zv.LANGUAGE = s.language;
  zv.GRCHECK = s.range_check;
  zv.GRELATIV = s.relative_error;
  // Each entry of kClassicRules copies its RunSettings bool into its ZVDATA global through the
  // paired member pointers.
  for (const ClassicRule& c : kClassicRules) zv.*c.global = s.*c.setting;
  zv.GMACHINECODE = s.machine_code;
  const int method = find_method(s.method);
  // find_method gives a negative number for a name not in the table; index 0 is used then.
  zv.GMETHOD = static_cast<std::uint8_t>(method < 0 ? 0 : method);
  zv.GABSTOL = s.abs_tol;
  // Without a seed the generator keeps its present state.
  if (s.seed) seed_random(zv, *s.seed);
}

void apply_given_method(ZVDATA& zv, const RunSettings& s) {
  if (s.method_given) {
    const int method = find_method(s.method);
    zv.GMETHOD = static_cast<std::uint8_t>(method < 0 ? 0 : method);
  }
  if (s.abs_tol_given) zv.GABSTOL = s.abs_tol;
}

RunSettingsFault apply_run_settings(ZVDATA& zv, const RunSettings& s) {
  // Time options, then start values, then recorded variables; the first fault is returned and the
  // later stages are not run.
  if (RunSettingsFault f = apply_times(zv, s); f.code != ERROK) return f;
  if (RunSettingsFault f = apply_start_values(zv, s); f.code != ERROK) return f;
  return apply_recorded(zv, s);
}

std::string message_terminal_text(ZVDATA& zv, MSGCODE code, std::string_view addinfo,
                                  ERRLEVELTYPE level) {
  std::string text = latin1_to_utf8(compose_message_line(zv, code, addinfo, level).view());
  for (char& c : text)
    if (c == '\r') c = '\n';
  return text;
}

std::string run_settings_fault_text(ZVDATA& zv, const RunSettings& s, const RunSettingsFault& f) {
  std::string t = "zorvek " + s.command + ": ";
  if (!f.option.empty()) t += f.option + ": ";
  // A fault with its own text, such as an unrecordable name, skips the message table.
  if (!f.text.empty()) return t + f.text + "\n";
  if (f.unknown_name) {
    std::string line = latin1_to_utf8(MAKEERROR(zv.LANGUAGE, f.code).view());
    for (char& c : line)
      if (c == '\r') c = '\n';
    return t + line + " [" + latin1_to_utf8(f.addinfo) + "]\n";
  }
  // Otherwise the fault becomes the session's composed message line at SEVERE level, e.g. "zorvek
  // run: --end: " and that line.
  return t + message_terminal_text(zv, f.code, f.addinfo, SEVERE) + "\n";
}

}  // namespace zv
