#include "simulation/bool_conditions.h"

#include <algorithm>

#include "model/stack_reader.h"
#include "simulation/conditions.h"

namespace zv {
namespace {

// Token kinds of the trigger language.
enum class TOKENTYPE : std::uint8_t { NILTOKEN, ERRTOKEN, IDENT, PLUS, MAL, KAUF, KZU };

// Elements a compiled trigger may have: the slots of BOOLSTACKTYPE.
constexpr int kMaxElements = MAXBOOLSIZE + 1;

// Characters that end a condition name.
bool is_delimiter(char c) { return c == ' ' || c == '(' || c == ')' || c == '*' || c == '+'; }

// The state of one MAKEBOOLRPN call: recursive descent writing postfix text.
class BoolTranslator {
 public:
  BoolTranslator(MSGCODE& gerror, std::string_view s, DGLSTYPE& rpn)
      : GERROR(gerror), S(s), RPN(rpn), LS(static_cast<int>(s.size())) {}

  // Translates the whole text; 0 or the error position.
  std::int16_t run();

 private:
  MSGCODE& GERROR;
  std::string_view S;
  DGLSTYPE& RPN;
  int LS;             // length of the text
  int SI = 1;         // position of the next character, from 1
  STR12 TOKENNAME;    // the last name read, letter case kept
  bool AFLG = false;  // a look-ahead token is buffered
  TOKENTYPE ACTTOKEN = TOKENTYPE::NILTOKEN;
  std::int16_t ERRPOS = 0;
  int elements = 0;  // tokens written to RPN

  char at(int pos) const { return S[static_cast<std::size_t>(pos - 1)]; }
  TOKENTYPE GETTOKEN();
  TOKENTYPE read_name();
  TOKENTYPE LOOKTOKEN();
  void ERRSET(MSGCODE code);
  void append(std::string_view token);
  void EXPRESSION();
  void TERM();
  void FACTOR();
};

// The next token; a buffered look-ahead first.
TOKENTYPE BoolTranslator::GETTOKEN() {
  if (AFLG) {
    AFLG = false;
    return ACTTOKEN;
  }
  while (SI <= LS && at(SI) == ' ') ++SI;
  if (SI > LS) return TOKENTYPE::NILTOKEN;
  const char c = at(SI);
  const TOKENTYPE t = c == '+'   ? TOKENTYPE::PLUS
                      : c == '*' ? TOKENTYPE::MAL
                      : c == '(' ? TOKENTYPE::KAUF
                      : c == ')' ? TOKENTYPE::KZU
                                 : TOKENTYPE::NILTOKEN;
  if (t != TOKENTYPE::NILTOKEN) {
    ++SI;
    return t;
  }
  return read_name();
}

// Reads a condition name starting at SI.
TOKENTYPE BoolTranslator::read_name() {
  int I = SI;
  while (I <= LS && !is_delimiter(at(I))) ++I;
  if (I - SI > VARNAMELENGTH) {
    SI = I;
    ERRSET(PASTOKLEN);
    return TOKENTYPE::ERRTOKEN;
  }
  TOKENNAME = S.substr(static_cast<std::size_t>(SI - 1), static_cast<std::size_t>(I - SI));
  SI = I;
  return TOKENTYPE::IDENT;
}

// The next token without consuming it.
TOKENTYPE BoolTranslator::LOOKTOKEN() {
  if (!AFLG) {
    ACTTOKEN = GETTOKEN();
    AFLG = true;
  }
  return ACTTOKEN;
}

// Records the first error at the scan position.
void BoolTranslator::ERRSET(MSGCODE code) {
  if (ERRPOS != 0) return;
  ERRPOS = static_cast<std::int16_t>(SI);
  GERROR = code;
}

// Writes one token and its blank; a trigger beyond the stack's slots is refused.
void BoolTranslator::append(std::string_view token) {
  if (++elements > kMaxElements) return ERRSET(CSTCOMSTACKOFLOW);
  RPN += token;
  RPN += ' ';
}

// expression: term { "+" term }
void BoolTranslator::EXPRESSION() {
  TERM();
  while (ERRPOS == 0 && LOOKTOKEN() == TOKENTYPE::PLUS && ERRPOS == 0) {
    GETTOKEN();
    TERM();
    if (ERRPOS == 0) append("+");
  }
}

// term: factor { "*" factor }
void BoolTranslator::TERM() {
  FACTOR();
  while (ERRPOS == 0 && LOOKTOKEN() == TOKENTYPE::MAL && ERRPOS == 0) {
    GETTOKEN();
    FACTOR();
    if (ERRPOS == 0) append("*");
  }
}

// factor: name, or "(" expression ")".
void BoolTranslator::FACTOR() {
  switch (GETTOKEN()) {
    case TOKENTYPE::IDENT:
      append(TOKENNAME);
      return;
    case TOKENTYPE::KAUF:
      EXPRESSION();
      if (ERRPOS != 0) return;
      if (GETTOKEN() != TOKENTYPE::KZU) return ERRSET(PASKZU);
      return;
    case TOKENTYPE::KZU:
      return ERRSET(PASKZU);
    case TOKENTYPE::ERRTOKEN:
      return;  // the scanner has recorded its error
    default:
      return ERRSET(PASINV);
  }
}

std::int16_t BoolTranslator::run() {
  RPN.clear();
  EXPRESSION();
  // A token left over after a complete expression: a second name, a surplus ")".
  // Trailing blanks are no token.
  if (ERRPOS == 0 && LOOKTOKEN() != TOKENTYPE::NILTOKEN) ERRSET(PASNOEND);
  return ERRPOS;
}

// The truth value element E stands for; operators and missing conditions are false.
bool value_of(const MODDESCR& m, const BOOLSTACKELE& e) {
  switch (e.BOPTYPE) {
    case BVAL:
      return e.B;
    case CID:
      return e.ID >= 0 && e.ID <= MAXCOND && m.CONDTAB[e.ID] && m.CONDTAB[e.ID]->ACTCOND;
    default:
      return false;
  }
}

// PREVBOOL: the value of the nearest active element before K, which is consumed.
bool take_previous(const MODDESCR& m, BOOLSTACKTYPE& st, int k) {
  for (int i = k - 1; i >= 0; --i) {
    if (!st[i].ACTIV) continue;
    st[i].ACTIV = false;
    return value_of(m, st[i]);
  }
  return false;
}

// Index of the first operator of st[0..last], or -1.
int first_operator(const BOOLSTACKTYPE& st, int last) {
  for (int i = 0; i <= last; ++i)
    if (st[i].BOPTYPE == OPER) return i;
  return -1;
}

// Fills E from postfix token T; false with GERROR set when T names no condition.
bool read_bool_token(ZVDATA& zv, std::string_view T, BOOLSTACKELE& E) {
  E = BOOLSTACKELE{};
  E.ACTIV = true;
  if (T == "+" || T == "*") {
    E.BOPTYPE = OPER;
    E.OP = T == "+" ? PLUS : MAL;
    return true;
  }
  std::int16_t idx = 0;
  if (!ISCONDITION(*zv.GMOD, T, idx)) {
    zv.GRESNAME = T;
    PREPRESNAME(zv.GRESNAME);
    zv.GERROR = IFNOCOND;
    return false;
  }
  E.BOPTYPE = CID;
  E.ID = idx;
  return true;
}

}  // namespace

std::int16_t MAKEBOOLRPN(MSGCODE& GERROR, std::string_view S, DGLSTYPE& RPN) {
  return BoolTranslator(GERROR, S, RPN).run();
}

std::uint16_t BOOLINTERPRET(ZVDATA& zv, std::string_view RPN, BOOLSTACKTYPE& STACK) {
  int filled = 0;
  std::size_t i = 0;
  while (i < RPN.size()) {
    const std::size_t end = std::min(RPN.find(' ', i), RPN.size());
    const std::string_view token = RPN.substr(i, end - i);
    i = end + 1;
    if (token.empty()) continue;
    if (filled == kMaxElements) {
      zv.GERROR = CSTCOMSTACKOFLOW;
      break;
    }
    if (!read_bool_token(zv, token, STACK[filled])) break;
    ++filled;
  }
  // Never a last index outside the stack, even when nothing was read.
  return static_cast<std::uint16_t>(filled > 0 ? filled - 1 : 0);
}

bool ISTRUE(const MODDESCR& m, const BOOLSTACKTYPE& STACK, std::uint16_t LASTBOOL) {
  if (LASTBOOL > MAXBOOLSIZE) return false;
  const int last = LASTBOOL;
  if (last == 0) return value_of(m, STACK[0]);
  BOOLSTACKTYPE st;
  for (int i = 0; i <= last; ++i) st[i] = STACK[i];
  for (;;) {
    const int k = first_operator(st, last);
    if (k < 0) return false;  // no operator left short of LASTBOOL: not a compiled trigger
    const bool a = take_previous(m, st, k);
    const bool b = take_previous(m, st, k);
    const bool r = st[k].OP == PLUS ? (a || b) : (a && b);
    st[k].BOPTYPE = BVAL;
    st[k].B = r;
    if (k == last) return r;
  }
}

}  // namespace zv
