/*
 * Builds two plain-text reports of the active model and writes each one to a file. The first is a
 * German model report: equations, start values, simulation options, conditions and policies. The
 * second is an English dump of the compiled equation stacks and the policy chains. Each section
 * appends CR LF ended lines to a shared Lines collector in a fixed order, and the text is taken
 * once at the end. write_whole_file then stores that text through a temporary. Counts and indexes
 * taken from the model are capped at MAXVAR, MAXDGL or CSSIZE before they index a table.
 */
#include "files/model_report.h"

#include <algorithm>
#include <string>

#include "base/numbers.h"
#include "base/safe_file.h"
#include "model/hidden_states.h"
#include "session/display_strings.h"
#include "session/random_values.h"

namespace zv {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
// report_variable cuts each variable's text to this many characters, whichever of its three forms
// it takes.
constexpr std::size_t kVariableLineMax = 100;

// TEXT padded on the left with blanks to WIDTH; a longer text stays whole.
std::string right(std::string_view text, std::size_t width) {
  std::string r;
  // The size check comes first so the unsigned subtraction cannot wrap. For example, right("7", 3)
  // gives "  7", while right("1234", 3) gives "1234" unchanged.
  if (text.size() < width) r.assign(width - text.size(), ' ');
  return r.append(text);
}

// TEXT padded on the right with blanks to WIDTH; a longer text stays whole.
std::string left(std::string_view text, std::size_t width) {
  std::string r(text);
  if (r.size() < width) r.append(width - r.size(), ' ');
  return r;
}

std::string right(long number, std::size_t width) { return right(std::to_string(number), width); }

// Collects lines, each ended by CR LF.
class Lines {
 public:
  Lines& operator<<(std::string_view line) {
    text_.append(line).append(kLineEnd);
    return *this;
  }
  // Moves the collected text out, so it is called once, after the last line.
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

// A number text with its first "." moved to column 8, as SEVENUP does; a text
// too long for it has its point beyond column 8 anyway and stays as it is.
std::string seven_up(const std::string& number) {
  // Only texts that fit an STR32 are handed to SEVENUP; longer ones are returned as they are.
  if (number.size() > STR32::kCapacity) return number;
  STR32 s(number);
  SEVENUP(s);
  return s.str();
}

// ---- The report -------------------------------------------------------------

const std::string kRule(40, '_');

// Name and value columns of a variable with an ordinary start value.
std::string report_value_columns(const VARDESCRTYPE& v) {
  // The name column is 15 characters wide, including two leading blanks and one trailing blank.
  // For example, name "X" becomes "  X " padded to 15.
  std::string line = left("  " + v.NAME.str() + " ", 15);
  line += left(seven_up(fixed_form(v.VSTART.DIG, v.VSTART.VK, v.VSTART.NK)), 15);
  if (v.REC) line += "  wird protokolliert";
  return line;
}

// What the report shows after the index of variable I.
std::string report_variable(const ZVDATA& zv, int i) {
  const VARDESCRTYPE& v = zv.ACTMOD.VDESCR[i];
  std::string line;
  // The loop's text replaces a variable's value only while the loop is on and refers to this
  // index. Otherwise a random variable shows its random description, and any other variable shows
  // its name and start value.
  if (zv.LDESCR.ON && zv.LDESCR.REF == i) {
    line = PLOOPSTR(zv.LDESCR).str();
  } else if (v.RANDPTR) {
    line = RANDSTR(v.RANDPTR).str();
  } else {
    line = report_value_columns(v);
  }
  return line.substr(0, kVariableLineMax);
}

void report_equations(const MODDESCR& m, Lines& out) {
  out << "Gleichungen und Funktionen :";
  const int count = typed_equation_count(m);  // hidden equations have no text
  for (int i = 0; i < count; ++i) out << right(i, 3) + "  " + m.DGLTAB[i].str();
  out << kRule << "";
}

void report_variables(const ZVDATA& zv, Lines& out) {
  out << "Startwerte und Parameter :";
  // Caps the count so that a NOFVAR beyond the table's size cannot index past VDESCR.
  const int count = std::min<int>(zv.ACTMOD.NOFVAR, MAXVAR + 1);
  for (int i = 0; i < count; ++i) out << right(i, 5) + "  " + report_variable(zv, i);
  out << kRule << "";
}

void report_options(const SIMDESCRTYPE& sd, Lines& out) {
  struct Row {
    const char* label;
    // Each row refers to a field of sd rather than holding a copy, so rows is only valid during
    // this call.
    const DIGDOUBLE& value;
  };
  const Row rows[] = {
      {"Simulationsbeginn       : ", sd.TSTART},   {"Simulationsende         : ", sd.TEND},
      {"Protokollschrittweite   : ", sd.TSTEP},    {"Minimumschrittweite     : ", sd.MINSTEP},
      {"Maximumschrittweite     : ", sd.MAXSTEP},  {"Startschrittweite       : ", sd.STEP},
      {"Maximaler Fehler        : ", sd.ERRRANGE},
  };
  out << "Simulationsoptionen :";
  // Each value is formatted with its own VK and NK digit counts.
  for (const Row& r : rows) out << r.label + fixed_form(r.value.DIG, r.value.VK, r.value.NK);
  out << std::string(52, '_') << "";
}

void report_conditions(const MODDESCR& m, Lines& out) {
  out << "Systemzust\xe4nde:" << kRule << "";
  // Empty slots in CONDTAB are skipped, so the table may hold gaps.
  for (const CONDREC* c : m.CONDTAB) {
    if (!c) continue;
    out << right(c->NAME, 12) + " := " + right(c->CSTR, 12) + "  " + right(c->CS1.RESNAME, 10) +
               " <> " + right(c->CS2.RESNAME, 10);
  }
  out << "";
}

// "chain := statements" of one policy record.
template <class Rec>
std::string policy_line(const Rec& r) {
  return right(r.CHAIN, 12) + " := " + right(r.STATES, 32);
}

void report_policies(const MODDESCR& m, Lines& out) {
  out << "Wertzuweisungen:" << kRule << "";
  for (const VSTATEREC* r : m.VSTATETAB)
    if (r) out << policy_line(*r);
  out << "";
  // This is the last section, so it ends without the trailing blank line the other sections add.
  out << "Gleichungs\xe4nderungen:" << kRule;
  for (const EQSTATEREC* r : m.EQSTATETAB)
    if (r) out << policy_line(*r);
}

// ---- The stack dump -------------------------------------------------------------

// The dump name of operator code OP; its number for a code that has none.
std::string dump_operator(std::int16_t op) {
  const OperatorInfo* info = operator_info(op);
  // Falls back to the numeric code when there is no info entry for the operator or its dump name
  // is empty.
  if (info && !info->dump.empty()) return std::string(info->dump);
  return std::to_string(op);
}

std::string dump_system_constant(SYSVALTYPE v) {
  switch (v) {
    case DELTATIME:
      return "DTime";
    case ACTUALTIME:
      return "ATime";
    case SYSTEME:
      return "systemE";
    case SYSTEMPI:
      return "systemPI";
    case SYSTEMSTEP:
      return "systemSTEP";
  }
  // Reached by a value outside the enumerators handled above.
  return "system?";
}

std::string dump_kind(FUNCTYPETYPE f) {
  switch (f) {
    case DGLFUNC:
      return "DGL  : ";
    case NORMFUNC:
      return "FUNC : ";
    case SUBSTFUNC:
      return "SUBST : ";
    case DELTAFUNC:
      return "DIFF : ";
  }
  return "? : ";
}

// The text of one element of a compiled equation of m.
std::string dump_element(const MODDESCR& m, const CSELETYPE& e) {
  switch (e.OPTYPE) {
    case OPERATOR:
      return dump_operator(e.OP);
    case OPERAND: {
      // IDNR is mapped through CVTAB only when it lies in 0..MAXVAR, and the mapped index is
      // range-checked again before VDESCR is read. If either check fails, the element shows "?"
      // with index -1.
      const int idx = e.IDNR >= 0 && e.IDNR <= MAXVAR ? m.CVTAB[e.IDNR] : -1;
      const std::string name = idx >= 0 && idx <= MAXVAR ? m.VDESCR[idx].NAME.str() : "?";
      return name + "  " + right(idx, 3);
    }
    case CONSTANT:
      return fixed_form(e.CVAL, 6, 6);
    case SYSCONST:
      return dump_system_constant(e.SYSVAL);
  }
  return {};
}

void dump_equation(const MODDESCR& m, int i, Lines& out) {
  // The caller guarantees CSPTAB[i] is set; stack_dump_text stops before the first empty slot.
  const CSTABTYPE& e = *m.CSPTAB[i];
  out << ""
      << "";
  out << dump_kind(e.FUNCTYPE) + e.RESNAME.str() + " " + e.RESNAME.str() + "  equal " +
             m.VDESCR[i].NAME.str() + "  no " + right(m.CVTAB[i], 3);
  out << std::string(28, '-');
  // CSLAST is inclusive, so a CSLAST of 4 prints elements 0 through 4. A larger value is capped at
  // CSSIZE.
  const int last = std::min<int>(e.CSLAST, CSSIZE);
  for (int j = 0; j <= last; ++j) out << right(j, 3) + " " + dump_element(m, e.CSTCK[j]);
}

void dump_policies(const MODDESCR& m, Lines& out) {
  out << ""
      << "Conditions:" << std::string(11, '-');
  for (const CONDREC* c : m.CONDTAB) {
    if (!c) continue;
    out << right(c->NAME, 12) + " := " + right(c->CSTR, 20) + "  " + right(c->CS1.RESNAME, 12) +
               " <> " + right(c->CS2.RESNAME, 20);
  }
  out << "Value Statements:" << std::string(17, '-');
  for (const VSTATEREC* r : m.VSTATETAB) {
    if (!r) continue;
    out << policy_line(*r);
    // Walks each record's statement list until NEXT is null, printing one line per statement.
    for (const VONESTATE* s = r->NODE; s; s = s->NEXT) out << "   -   " + right(s->CS.RESNAME, 12);
  }
  out << "Equation Statements:" << std::string(20, '-');
  for (const EQSTATEREC* r : m.EQSTATETAB) {
    if (!r) continue;
    out << policy_line(*r);
    for (const EQONESTATE* s = r->NODE; s; s = s->NEXT)
      out << "   -   " + right(s->CSIF.RESNAME, 12);
  }
}

// Writes TEXT to FILENAME through a temporary; ERROK, 118 or 119.
MSGCODE write_whole_file(std::string_view FILENAME, const std::string& text) {
  SafeFileWriter out;
  // When open fails, nothing is written and 118 is returned.
  if (!out.open(FILENAME)) return ERRMODSAVE;
  out.write(text);
  // write's result is not checked here, so any failure surfaces only as a commit that does not
  // report DONE, which gives 119.
  return out.commit() == SafeCommit::DONE ? ERROK : ERRMODSPACE;
}

}  // namespace

std::string model_report_text(const ZVDATA& zv) {
  Lines out;
  out << "Zorvek Model Version " + zv.VERSIONSTR.str() << kRule << "";
  out << "Modell : " + zv.ACTMOD.MNAME.str() << kRule << "";
  report_equations(zv.ACTMOD, out);
  report_variables(zv, out);
  report_options(zv.SDESCR, out);
  report_conditions(zv.ACTMOD, out);
  report_policies(zv.ACTMOD, out);
  return out.take();
}

void WRITEMODEL(ZVDATA& zv, std::string_view FILENAME) {
  const MSGCODE code = write_whole_file(FILENAME, model_report_text(zv));
  // GERROR is changed only on failure, so an error already recorded is not cleared by a successful
  // write.
  if (code != ERROK) zv.GERROR = code;
}

std::string stack_dump_text(const MODDESCR& m) {
  Lines out;
  out << "Model information" << std::string(20, '-');
  const int nofvar = std::min<int>(m.NOFVAR, MAXVAR + 1);
  for (int i = 0; i < nofvar; ++i)
    out << right(i, 2) + " " + right(m.VDESCR[i].NAME, 12) + " " + right(m.CVTAB[i], 2);
  const int count = std::min(m.equation_count(), MAXDGL + 1);
  // The loop ends at the first empty CSPTAB slot, so no equation after a gap is dumped.
  for (int i = 0; i < count && m.CSPTAB[i]; ++i) dump_equation(m, i, out);
  dump_policies(m, out);
  return out.take();
}

bool write_stack_dump(const MODDESCR& m, std::string_view FILENAME) {
  return write_whole_file(FILENAME, stack_dump_text(m)) == ERROK;
}

// Dumps the active model to the fixed STACKDUMPNAME file and reports only whether the write
// succeeded, without touching GERROR.
bool OUTCOMSTACK(const ZVDATA& zv) { return write_stack_dump(zv.ACTMOD, STACKDUMPNAME); }

}  // namespace zv
