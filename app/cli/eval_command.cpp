// zorvek eval 'TEXT' [NAME=VALUE ...]: compiles TEXT as the right-hand side of an
// equation of an empty model, gives the named parameters their values (all others
// 0.0) and prints the value of one evaluation, or the error it raised.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "base/heap.h"
#include "base/numbers.h"
#include "base/text_encoding.h"
#include "cli/commands.h"
#include "model/parser.h"
#include "model/stack_reader.h"
#include "session/messages.h"
#include "session/zvdata.h"
#include "simulation/evaluator.h"

namespace zv::cli {
namespace {

// One NAME=VALUE argument, the name already in the core's single-byte form.
struct Assignment {
  std::string name;
  double value = 0.0;
};

// Reads NAME=VALUE into A; false, with the reason on err, when it is not one.
bool read_assignment(const std::string& arg, Assignment& a, std::ostream& err) {
  const std::size_t eq = arg.find('=');
  if (eq == std::string::npos || eq == 0) {
    err << "zorvek eval: '" << arg << "' is not NAME=VALUE\n";
    return false;
  }
  a.name = utf8_to_latin1(arg.substr(0, eq));
  MSGCODE res = ERROK;
  MYVAL(arg.substr(eq + 1), a.value, res);
  if (res != ERROK) {
    err << "zorvek eval: '" << arg.substr(eq + 1) << "' is not a number\n";
    return false;
  }
  return true;
}

// Sets the time register or the parameter that A names; names the formula does not
// use are passed over, so one set of values can serve several formulas.
void assign(ZVDATA& zv, MODDESCR& m, const Assignment& a) {
  if (a.name == "dtime") {
    zv.SYSDT = a.value;
  } else if (a.name == "acttime") {
    zv.SYSAT = a.value;
  } else if (a.name == "sysSTEP") {
    zv.SYSSTEP = a.value;
  } else if (std::int16_t idx = 0; LOOKVAR(m, a.name, idx)) {
    m.SVECTOR[idx] = a.value;
  }
}

// Prints CODE (and the syntax error position POS, if any) on out and the message
// line on err, as the formula command does; the exit status of a failure.
int report_failure(ZVDATA& zv, MSGCODE code, const std::string& addinfo, std::ostream& out,
                   std::ostream& err, std::int16_t pos = 0) {
  out << "error " << code;
  if (pos > 0) out << " at " << pos;
  out << "\n";
  const DGLSTYPE line = compose_message_line(zv, code, addinfo, SEVERE);
  err << latin1_to_utf8(line.view()) << "\n";
  zv.GERROR = ERROK;
  return 1;
}

// Compiles TEXT into *csp for the model being built; 0 or the failure's exit status.
int compile(ZVDATA& zv, const std::string& text, CSPTRTYPE csp, std::ostream& out,
            std::ostream& err) {
  DGLSTYPE postfix;
  zv.GERROR = ERROK;
  const std::int16_t pos = MAKERPN(zv.GERROR, text, postfix);
  if (pos > 0)
    return report_failure(zv, zv.GERROR, syntax_position_text(zv.LANGUAGE, pos), out, err, pos);
  INTERP(zv, postfix, csp);
  if (zv.GERROR == ERROK) return 0;
  const std::string addinfo = zv.GERROR == ERRVALTOOBIG ? zv.GRESNAME.str() : std::string();
  return report_failure(zv, zv.GERROR, addinfo, out, err);
}

// Gives the model's variables their values and evaluates the compiled formula once.
int evaluate(ZVDATA& zv, const CSTABTYPE& cs, const std::vector<Assignment>& values,
             std::ostream& out, std::ostream& err) {
  MODDESCR& m = *zv.DPTR;
  for (int i = 0; i < m.NOFVAR; ++i) m.VDESCR[i].YETDONE = true;  // plain parameters
  for (const Assignment& a : values) assign(zv, m, a);
  zv.MATHERR = ERROK;
  const double v = CALCRPN(zv, &cs, m.SVECTOR);
  if (!GOON(zv)) return report_failure(zv, zv.GERROR, "", out, err);
  out << shortest_text(v) << "\n";
  return 0;
}

// Compiles and evaluates TEXT in a fresh session.
int run_eval(const std::string& text, const std::vector<Assignment>& values, std::ostream& out,
             std::ostream& err) {
  ZVDATA zv;
  zv.DPTR = GETMODDESCR(zv.HEAP);
  CSPTRTYPE csp = zv.DPTR ? GETCSPTR(zv.HEAP) : nullptr;
  int status = 0;
  if (!csp) {
    status = report_failure(zv, ERRNOMEM, "", out, err);
  } else {
    status = compile(zv, text, csp, out, err);
    if (status == 0) status = evaluate(zv, *csp, values, out, err);
  }
  PUTCSPTR(zv.HEAP, csp);
  zv.GMOD = &zv.ACTMOD;
  PUTMODDESCR(zv.HEAP, zv.DPTR);
  return status;
}

// What `eval` reads from its command line.
struct EvalArguments {
  std::string text;
  std::vector<std::string> values;
};

// Checks the arguments and evaluates; usage errors exit 2.
int run_eval_command(const EvalArguments& a, std::ostream& out, std::ostream& err) {
  const std::string text = utf8_to_latin1(a.text);
  if (latin1_to_utf8(text) != a.text) {
    err << "zorvek eval: TEXT holds characters that a formula cannot hold\n";
    return 2;
  }
  if (text.size() > DGLSTYPE::kCapacity) {
    err << "zorvek eval: TEXT is longer than 255 characters\n";
    return 2;
  }
  std::vector<Assignment> values(a.values.size());
  for (std::size_t i = 0; i < a.values.size(); ++i)
    if (!read_assignment(a.values[i], values[i], err)) return 2;
  return run_eval(text, values, out, err);
}

}  // namespace

Subcommand add_eval_command(CLI::App& program) {
  auto a = std::make_shared<EvalArguments>();
  CLI::App* cmd = program.add_subcommand("eval", "evaluate a formula once and print its value");
  cmd->add_option("TEXT", a->text, "the right-hand side of an equation, e.g. 'k*(1-x)'")
      ->required();
  cmd->add_option("NAME=VALUE", a->values,
                  "values of the formula's names, dtime, acttime and\n"
                  "sysSTEP included; all others are 0");
  return {cmd,
          [a](std::ostream& out, std::ostream& err) { return run_eval_command(*a, out, err); }};
}

}  // namespace zv::cli
