// zorvek formula 'TEXT': compiles TEXT as the right-hand side of an equation of
// an empty model and prints its postfix text, or the error the compiler found.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "base/heap.h"
#include "base/text_encoding.h"
#include "cli/commands.h"
#include "model/parser.h"
#include "model/stack_reader.h"
#include "session/messages.h"
#include "session/zvdata.h"

namespace zv::cli {
namespace {

// Prints the failure: its code (and position) on out, the message line on err.
int report_failure(ZVDATA& zv, std::int16_t pos, std::ostream& out, std::ostream& err) {
  const MSGCODE code = zv.GERROR;
  std::string addinfo;
  if (pos > 0) {
    out << "error " << code << " at " << pos << "\n";
    addinfo = syntax_position_text(zv.LANGUAGE, pos);
  } else {
    out << "error " << code << "\n";
    // Only a bad number names its token, as in the model dialog.
    if (code == ERRVALTOOBIG) addinfo = zv.GRESNAME.str();
  }
  const DGLSTYPE line = compose_message_line(zv, code, addinfo, SEVERE);
  err << latin1_to_utf8(line.view()) << "\n";
  zv.GERROR = ERROK;
  return 1;
}

// Compiles TEXT (Windows-1252) into the model being built; prints the outcome.
int compile_formula(ZVDATA& zv, const DGLSTYPE& text, std::ostream& out, std::ostream& err) {
  CSPTRTYPE csp = GETCSPTR(zv.HEAP);
  if (!csp) {
    zv.GERROR = ERRNOMEM;
    return report_failure(zv, 0, out, err);
  }
  DGLSTYPE postfix;
  zv.GERROR = ERROK;
  int status = 0;
  const std::int16_t pos = MAKERPN(zv.GERROR, text, postfix);
  if (pos > 0) {
    status = report_failure(zv, pos, out, err);
  } else {
    INTERP(zv, postfix, csp);
    if (zv.GERROR != ERROK) {
      status = report_failure(zv, 0, out, err);
    } else {
      std::string_view shown = postfix.view();
      if (!shown.empty()) shown.remove_suffix(1);  // the final blank
      out << latin1_to_utf8(shown) << "\n";
    }
  }
  PUTCSPTR(zv.HEAP, csp);
  return status;
}

// Compiles TYPED (UTF-8) in a fresh session and prints the outcome.
int run_formula(const std::string& typed, std::ostream& out, std::ostream& err) {
  const std::string text = utf8_to_latin1(typed);
  if (latin1_to_utf8(text) != typed) {
    err << "zorvek formula: TEXT holds characters that a formula cannot hold\n";
    return 2;
  }
  if (text.size() > DGLSTYPE::kCapacity) {
    err << "zorvek formula: TEXT is longer than 255 characters\n";
    return 2;
  }
  ZVDATA zv;
  zv.DPTR = GETMODDESCR(zv.HEAP);
  if (!zv.DPTR) {
    zv.GERROR = ERRNOMEM;
    return report_failure(zv, 0, out, err);
  }
  const int status = compile_formula(zv, text, out, err);
  zv.GMOD = &zv.ACTMOD;
  PUTMODDESCR(zv.HEAP, zv.DPTR);
  return status;
}

}  // namespace

Subcommand add_formula_command(CLI::App& program) {
  auto text = std::make_shared<std::string>();
  CLI::App* cmd = program.add_subcommand("formula", "compile a formula and print its postfix form");
  cmd->add_option("TEXT", *text, "the right-hand side of an equation, e.g. 'k*(1-x)'")->required();
  return {cmd,
          [text](std::ostream& out, std::ostream& err) { return run_formula(*text, out, err); }};
}

}  // namespace zv::cli
