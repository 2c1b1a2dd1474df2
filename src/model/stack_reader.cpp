/*
 * Reads a model equation's postfix text into a compiled stack, one blank-ended token at a time.
 * NEXTELE cuts each token off the text. read_postfix_token then classifies it as an operator text,
 * a number with a leading digit, or a system constant. INTERP turns every remaining name into an
 * operand, and add_operand adds a name the model lacks as a new parameter. Failures are reported
 * only through zv.GERROR, and CSLAST receives the index of the last element written.
 */
#include "model/stack_reader.h"

#include "base/numbers.h"

namespace zv {
namespace {

// One row of the table that postfix_system_constant scans: the exact token text and the value it
// stands for.
struct SystemConstant {
  std::string_view name;
  SYSVALTYPE value;
};

// Scanned in order with exact, case-sensitive comparison; a token matching no row is left to the
// reader as a name.
constexpr SystemConstant kSystemConstants[] = {
    {"dtime", DELTATIME}, {"acttime", ACTUALTIME}, {"sysE", SYSTEME},
    {"sysPI", SYSTEMPI},  {"sysSTEP", SYSTEMSTEP},
};

// Makes E the operand of the variable named T in m, creating it as a parameter
// when m does not know it; false (GERROR set) when the name cannot be one.
bool add_operand(ZVDATA& zv, MODDESCR& m, const STR32& T, CSELETYPE& E) {
  // A derivative reference "X." is meaningful only in conditions and policies.
  if (T.empty() || T[T.size() - 1] == '.') {
    zv.GERROR = PASNOIDENT;
    return false;
  }
  std::int16_t idx = 0;
  if (!LOOKVAR(m, T, idx)) {
    // The limit is the session's BUILDMAXVAR, and reaching it refuses the name before anything in
    // m changes.
    if (m.NOFVAR >= zv.BUILDMAXVAR) {
      zv.GERROR = ERRTOOMUCHVAR;
      return false;
    }
    // A new variable takes the next free index: with NOFVAR 3 the name lands in VDESCR[3] and
    // NOFVAR becomes 4.
    idx = m.NOFVAR;
    m.VDESCR[idx].NAME = T;
    m.VDESCR[idx].VTYPE = VPAR;
    ++m.NOFVAR;
  }
  E.OPTYPE = OPERAND;
  E.IDNR = idx;
  return true;
}

}  // namespace

std::int16_t postfix_operator_code(std::string_view T) {
  // The empty check keeps an empty token from matching an operator whose postfix text is empty.
  if (T.empty()) return 0;
  for (const OperatorInfo& op : kOperatorTable)
    if (op.postfix == T) return op.code;
  return 0;
}

std::string_view postfix_operator_text(std::int16_t OP) {
  const OperatorInfo* op = operator_info(OP);
  return op ? op->postfix : std::string_view();
}

bool postfix_system_constant(std::string_view T, SYSVALTYPE& V) {
  for (const auto& sc : kSystemConstants) {
    if (sc.name == T) {
      V = sc.value;
      return true;
    }
  }
  return false;
}

// With S "a b " and I 0, T becomes "a" and I 2; a second call gives "b" and I 4. Two blanks in a
// row yield an empty T.
bool NEXTELE(std::string_view S, std::size_t& I, STR32& T) {
  const std::size_t blank = S.find(' ', I);
  if (blank == std::string_view::npos) return false;
  T = S.substr(I, blank - I);
  I = blank + 1;
  return true;
}

PostfixTokenKind read_postfix_token(std::string_view T, CSELETYPE& E, MSGCODE& RES) {
  RES = ERROK;
  // Operator texts are tried first, then the leading digit, then the system constants, so only a
  // token matching none of these is treated as a name.
  if (const std::int16_t code = postfix_operator_code(T)) {
    E.OPTYPE = OPERATOR;
    E.OP = code;
    return PostfixTokenKind::Operator;
  }
  // Only a leading digit makes a number, so a token such as ".5" falls through to the later
  // checks.
  if (!T.empty() && T[0] >= '0' && T[0] <= '9') {
    double v = 0.0;
    MYVAL(T, v, RES);
    if (RES != ERROK) return PostfixTokenKind::BadNumber;
    E.OPTYPE = CONSTANT;
    E.CVAL = v;
    return PostfixTokenKind::Number;
  }
  // DELTATIME only initialises sv; the value is used only when a constant matched.
  SYSVALTYPE sv = DELTATIME;
  if (postfix_system_constant(T, sv)) {
    E.OPTYPE = SYSCONST;
    E.SYSVAL = sv;
    return PostfixTokenKind::SystemConstant;
  }
  return PostfixTokenKind::Name;
}

bool LOOKVAR(const MODDESCR& m, std::string_view S, std::int16_t& IDX) {
  // Scans at most MAXVAR + 1 entries even when NOFVAR is larger, and returns the first match, so a
  // repeated name resolves to its lowest index.
  const int n = m.NOFVAR < MAXVAR + 1 ? m.NOFVAR : MAXVAR + 1;
  for (int i = 0; i < n; ++i) {
    if (m.VDESCR[i].NAME.view() == S) {
      IDX = static_cast<std::int16_t>(i);
      return true;
    }
  }
  return false;
}

bool LOOKEQUATION(const MODDESCR& m, std::string_view S, std::int16_t& IDX) {
  const STR32 key = S;
  // Bounded like LOOKVAR; null CSPTAB entries are skipped.
  const int n = m.equation_count() < MAXDGL + 1 ? m.equation_count() : MAXDGL + 1;
  for (int i = 0; i < n; ++i) {
    if (m.CSPTAB[i] && m.CSPTAB[i]->RESNAME == key) {
      IDX = static_cast<std::int16_t>(i);
      return true;
    }
  }
  return false;
}

void PREPRESNAME(STR32& S) {
  // "x" becomes "[x]"; the result is built in a temporary before it replaces S.
  STR32 r = "[";
  r += S.view();
  r += "]";
  S = r;
}

void INTERP(ZVDATA& zv, const DGLSTYPE& S, CSPTRTYPE CSP) {
  // GMOD follows DPTR before any check, so it is set even when reading fails at once.
  zv.GMOD = zv.DPTR;
  if (!CSP || !zv.DPTR) {
    zv.GERROR = CSTCOMSTACKNIL;
    return;
  }
  MODDESCR& m = *zv.DPTR;
  const std::string_view text = S.view();
  std::size_t I = 0;
  int CSI = 0;
  // OK stops the loop after a bad number or a full stack; a refused name leaves INTERP directly.
  bool OK = true;
  STR32 token;
  while (I < text.size() && OK) {
    // A last token without its blank means the postfix text did not fit.
    if (!NEXTELE(text, I, token)) {
      zv.GERROR = CSTCOMSTACKOFLOW;
      break;
    }
    CSELETYPE& E = CSP->CSTCK[CSI];
    // Each element starts as OPERATOR before the token is classified; a name overwrites this
    // through add_operand.
    E.OPTYPE = OPERATOR;
    MSGCODE res = ERROK;
    switch (read_postfix_token(token, E, res)) {
      case PostfixTokenKind::BadNumber:
        zv.GERROR = ERRVALTOOBIG;
        zv.GRESNAME = token;
        PREPRESNAME(zv.GRESNAME);
        OK = false;
        break;
      case PostfixTokenKind::Name:
        // Returning here skips the CSLAST assignment below, so CSLAST keeps the value it held
        // before.
        if (!add_operand(zv, m, token, E)) return;
        break;
      default:
        break;
    }
    // A bad number is still marked active and counted. Reaching CSSIZE elements ends reading with
    // code 91, so at most CSSIZE elements are written.
    E.ACTIV = true;
    if (++CSI == CSSIZE) {
      zv.GERROR = CSTCOMSTACKOFLOW;
      OK = false;
    }
  }
  // Three tokens leave CSI at 3 and CSLAST at 2; an empty text gives CSLAST -1.
  CSP->CSLAST = static_cast<std::int16_t>(CSI - 1);
}

void name_the_item(ZVDATA& zv, std::string_view NAME) {
  zv.GRESNAME = NAME;
  PREPRESNAME(zv.GRESNAME);
}

}  // namespace zv
