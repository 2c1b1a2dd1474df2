#include "model/parser.h"

#include <string>

#include "base/numbers.h"
#include "model/stack_reader.h"

namespace zv {
namespace {

// Token kinds of the formula language.
enum class TOKENTYPE : std::uint8_t {
  NILTOKEN = 0,  // end of the text
  ERRTOKEN,      // a token that raised an error
  IDENT,         // a name or a number
  PLUS,
  MINUS,
  MAL,
  DURCH,
  COMMA,
  FUNCTION,  // a function keyword, or "^" for HOCH; the operator comes with it
  KAUF,      // "("
  KZU        // ")"
};
using enum TOKENTYPE;

// The operator a formula calls by the word NAME (in capitals), or 0 for an
// ordinary name. The later words are functions only when CALLED ("(" follows).
std::int16_t keyword_operator(std::string_view NAME, bool CALLED) {
  for (const OperatorInfo& op : kOperatorTable)
    if (!op.keyword.empty() && op.keyword == NAME && (CALLED || reserved_word(op.code)))
      return op.code;
  return 0;
}

// Arguments a formula gives operator OP: its operands but the time the compiler adds.
int typed_arguments(std::int16_t OP) { return operator_arity(OP) - (reads_run_time(OP) ? 1 : 0); }

// Characters that end a name or number.
bool is_terminator(char c) {
  constexpr std::string_view kTerminators = " #()*+,-/:;<=>[]^{}";
  return kTerminators.find(c) != std::string_view::npos;
}

// Token of a single-character operator, or NILTOKEN when c is none.
TOKENTYPE operator_char_token(char c) {
  constexpr std::string_view kChars = "+-*/(),^";
  constexpr TOKENTYPE kTokens[] = {PLUS, MINUS, MAL, DURCH, KAUF, KZU, COMMA, FUNCTION};
  const std::size_t i = kChars.find(c);
  return i == std::string_view::npos ? NILTOKEN : kTokens[i];
}

// Tokens after which a unary minus applies to a whole summand: "(" and every
// function except IEXP (OP is the function of a FUNCTION token).
bool starts_minus_summand(TOKENTYPE T, std::int16_t OP) {
  return T == KAUF || (T == FUNCTION && OP != CIEXP);
}

// True for a name the builder gives a hidden state: "$" and then a name.
bool hidden_name(std::string_view T) {
  return T.size() > 1 && T[0] == '$' && CHECKIDENT(T.substr(1));
}

// T in capitals; only the ASCII letters a to z are raised.
STR12 upper_ascii(const STR12& T) {
  STR12 r = T;
  for (std::size_t i = 0; i < r.size(); ++i)
    if (r[i] >= 'a' && r[i] <= 'z') r.set_char(i, static_cast<char>(r[i] - 'a' + 'A'));
  return r;
}

// The state of one MAKERPN call: a recursive-descent reader that writes postfix text.
class RpnCompiler {
 public:
  RpnCompiler(MSGCODE& gerror, std::string_view fst, DGLSTYPE& outst, bool hidden = false)
      : GERROR(gerror),
        FST(fst),
        OUTST(outst),
        LS(static_cast<std::int16_t>(FST.size())),
        HIDDEN(hidden) {}

  // Compiles the whole text; 0 or the error position.
  std::int16_t run();

 private:
  MSGCODE& GERROR;
  const DGLSTYPE FST;  // own copy: the caller may pass OUTST's text as FST
  DGLSTYPE& OUTST;
  std::int16_t SI = 1;      // position of the next character, from 1
  std::int16_t LS;          // length of the text
  std::int16_t SISAVE = 0;  // SI before the last lookahead
  const bool HIDDEN;        // the builder's hidden names ("$smooth1") are names too
  STR12 TOKENNAME;          // last name as typed
  STR12 XTOKENNAME;         // the same in capitals
  bool AFLG = false;        // a lookahead token is pending
  TOKENTYPE ACTTOKEN = NILTOKEN;
  std::int16_t FUNCOP = 0;       // the operator of the last FUNCTION token read
  std::int16_t ERRPOS = 0;       // position of the recorded error, 0 = none
  std::int16_t EMPTYPOS = 0;     // where an empty name was written, 0 = none
  std::int16_t OVERFLOWPOS = 0;  // where the postfix text first overflowed, 0 = none
  bool INCONDITION = false;      // "(" opens a condition (comparisons allowed)
  struct {
    bool known = false;
    double value = 0.0;
  } LASTX;  // the last x of a lookup that was a number

  char at(std::int16_t pos) const { return FST[static_cast<std::size_t>(pos - 1)]; }
  TOKENTYPE GETTOKEN();
  TOKENTYPE read_name();
  TOKENTYPE LOOKTOKEN();
  void ERRSET(std::int16_t EPOS, MSGCODE ENR);
  void PUSH(std::string_view T);
  void push_operator(std::int16_t op) { PUSH(postfix_operator_text(op)); }
  void push_name();
  void EXPRESSION();
  void SUMMAND();
  void FACTOR();
  void unary_minus();
  void function_call(std::int16_t OP);
  void arguments(std::int16_t OP);
  void conditional();
  void CONDITION();
  void CONJUNCTION();
  void COMPARISON();
  std::int16_t relation();
  bool word_ahead(std::string_view WORD);
  bool called() const;
  void check_lookup_point(int ARG, std::string_view TEXT);
};

// The next token; a pending lookahead first.
TOKENTYPE RpnCompiler::GETTOKEN() {
  if (AFLG) {
    AFLG = false;
    return ACTTOKEN;
  }
  if (SI > LS) return NILTOKEN;
  while (at(SI) == ' ') {
    ++SI;
    if (SI > LS) return NILTOKEN;
  }
  if (const TOKENTYPE op = operator_char_token(at(SI)); op != NILTOKEN) {
    if (op == FUNCTION) FUNCOP = CHOCH;
    ++SI;
    return op;
  }
  return read_name();
}

// Reads a name, number or keyword at SI. A terminator that is no operator gives
// an empty name and leaves SI where it is.
TOKENTYPE RpnCompiler::read_name() {
  std::int16_t I = SI;
  int J = 0;
  while (J <= VARNAMELENGTH && I <= LS && !is_terminator(at(I))) ++I, ++J;
  if (J > VARNAMELENGTH) {
    ERRSET(I, PASTOKLEN);
    return ERRTOKEN;
  }
  TOKENNAME = FST.view().substr(static_cast<std::size_t>(SI - 1), static_cast<std::size_t>(J));
  XTOKENNAME = upper_ascii(TOKENNAME);
  TOKENTYPE T = IDENT;
  SI = I;
  if (const std::int16_t op = keyword_operator(XTOKENNAME, called())) {
    T = FUNCTION;
    FUNCOP = op;
  } else if ((!CHECKIDENT(XTOKENNAME) && !(HIDDEN && hidden_name(TOKENNAME))) ||
             postfix_operator_code(TOKENNAME) != 0) {
    // A name spelled like an operator of the postfix form would be read as that operator.
    ERRSET(I, PASNOIDENT);
    T = ERRTOKEN;
  }
  return T;
}

// The next token without consuming it.
TOKENTYPE RpnCompiler::LOOKTOKEN() {
  if (!AFLG) {
    SISAVE = SI;
    ACTTOKEN = GETTOKEN();
    AFLG = true;
  }
  return ACTTOKEN;
}

// Records error ENR at EPOS, replacing an earlier record.
void RpnCompiler::ERRSET(std::int16_t EPOS, MSGCODE ENR) {
  ERRPOS = EPOS;
  GERROR = ENR;
}

// Appends T and a blank; notes where the text first runs out of room.
void RpnCompiler::PUSH(std::string_view T) {
  if (OVERFLOWPOS == 0 && OUTST.size() + T.size() + 1 > DGLSTYPE::kCapacity) OVERFLOWPOS = SI;
  OUTST += T;
  OUTST += ' ';
}

// Writes the last name read; an empty one is only noted, since text after it
// usually fails anyway and keeps its own error.
void RpnCompiler::push_name() {
  if (TOKENNAME.empty() && EMPTYPOS == 0) EMPTYPOS = SI;
  PUSH(TOKENNAME);
}

// expression: summand { ("+" | "-") summand }
void RpnCompiler::EXPRESSION() {
  SUMMAND();
  if (ERRPOS != 0) return;
  for (;;) {
    const TOKENTYPE T = LOOKTOKEN();
    if ((T != PLUS && T != MINUS) || ERRPOS != 0) return;
    GETTOKEN();
    SUMMAND();
    push_operator(T == PLUS ? CPLUS : CMINUS);
  }
}

// summand: factor { ("*" | "/") factor }
void RpnCompiler::SUMMAND() {
  FACTOR();
  if (ERRPOS != 0) return;
  for (;;) {
    const TOKENTYPE T = LOOKTOKEN();
    if ((T != MAL && T != DURCH) || ERRPOS != 0) return;
    GETTOKEN();
    FACTOR();
    push_operator(T == MAL ? CMAL : CDURCH);
  }
}

// factor: name or number, "(" expression ")", function call or unary minus.
void RpnCompiler::FACTOR() {
  const TOKENTYPE T = GETTOKEN();
  if (ERRPOS != 0) return;
  switch (T) {
    case KZU:
      ERRSET(SI, PASKZU);
      return;
    case KAUF:
      if (INCONDITION)
        CONDITION();
      else
        EXPRESSION();
      if (GETTOKEN() != KZU) ERRSET(SI, PASKZU);
      return;
    case IDENT:
      push_name();
      return;
    case MINUS:
      unary_minus();
      return;
    case FUNCTION:
      function_call(FUNCOP);
      return;
    default:
      ERRSET(SI, PASINV);
  }
}

// After a leading "-": negates a name or number, or the whole summand that a
// bracket or function starts, so -sin(x)*y means -(sin(x)*y).
void RpnCompiler::unary_minus() {
  const TOKENTYPE T2 = LOOKTOKEN();
  if (starts_minus_summand(T2, FUNCOP)) {
    SUMMAND();
  } else if (T2 == IDENT) {
    GETTOKEN();
    push_name();
  } else {
    ERRSET(SI, PASUMIN);
  }
  push_operator(CUMIN);
}

// True when "(" follows the name just read (blanks between allowed).
bool RpnCompiler::called() const {
  std::int16_t i = SI;
  while (i <= LS && at(i) == ' ') ++i;
  return i <= LS && at(i) == '(';
}

// A function OP: "(" then its comma-separated arguments and ")".
void RpnCompiler::function_call(std::int16_t OP) {
  if (GETTOKEN() != KAUF) return ERRSET(SI, PASKAUF);
  const bool outer = INCONDITION;
  INCONDITION = false;
  if (OP == CIF) {
    conditional();
  } else if (OP == CNOT) {
    CONDITION();
    if (GETTOKEN() != KZU)
      ERRSET(SI, PASKZU);
    else
      push_operator(CNOT);
  } else {
    const auto outer_x = LASTX;  // a lookup inside a lookup's argument
    arguments(OP);
    LASTX = outer_x;
  }
  INCONDITION = outer;
}

// if(CONDITION, A, B): the condition, "if(", A, ",", B, ")".
void RpnCompiler::conditional() {
  CONDITION();
  if (GETTOKEN() != COMMA) return ERRSET(SI, PASCOMMA);
  push_operator(CIF);
  EXPRESSION();
  if (GETTOKEN() != COMMA) return ERRSET(SI, PASCOMMA);
  push_operator(CELSE);
  EXPRESSION();
  if (GETTOKEN() != KZU) return ERRSET(SI, PASKZU);
  push_operator(CENDIF);
}

// The arguments of function OP and its operator. A word of several lines (pulse,
// ramp) takes the line of as many arguments; lookup takes X and pairs of points.
void RpnCompiler::arguments(std::int16_t OP) {
  int fewest = 99, most = 0;
  for (const OperatorInfo& op : kOperatorTable) {
    if (op.keyword != operator_info(OP)->keyword) continue;
    const int n = op.arity == kCounted ? 3 : typed_arguments(op.code);
    fewest = n < fewest ? n : fewest;
    most = op.arity == kCounted ? CSSIZE : (n > most ? n : most);
  }
  int count = 0;
  LASTX = {};
  for (;;) {
    const std::size_t start = OUTST.size();
    EXPRESSION();
    if (OP == CLOOKUP && ERRPOS == 0) {
      check_lookup_point(count, OUTST.view().substr(start));
      if (ERRPOS != 0) return;
    }
    ++count;
    const TOKENTYPE T = GETTOKEN();
    if (count < fewest) {
      if (T != COMMA) return ERRSET(SI, PASCOMMA);
      continue;
    }
    if (T == COMMA && count < most) continue;
    if (T != KZU) return ERRSET(SI, PASKZU);
    break;
  }
  if (OP == CLOOKUP) {
    if (count % 2 == 0) return ERRSET(SI, PASCOMMA);  // a point without its y
    PUSH(std::to_string(count / 2));
  } else {
    for (const OperatorInfo& op : kOperatorTable)
      if (op.keyword == operator_info(OP)->keyword && typed_arguments(op.code) == count)
        OP = op.code;
  }
  if (reads_run_time(OP)) PUSH("acttime");
  push_operator(OP);
}

// The number an argument's postfix text TEXT stands for ("2 " or "2 _ "); false
// for anything else.
bool constant_argument(std::string_view text, double& v) {
  const std::size_t blank = text.find(' ');
  const std::string_view first = text.substr(0, blank);
  const std::string_view rest = text.substr(blank + 1);
  if (first.empty() || first[0] < '0' || first[0] > '9' || (!rest.empty() && rest != "_ "))
    return false;
  MSGCODE res = ERROK;
  MYVAL(first, v, res);
  if (!rest.empty()) v = -v;
  return res == ERROK;
}

// Refuses (54), at the end of argument ARG (0 for X) of a lookup whose postfix
// text is TEXT, an x that is a number not above the last x that was one. The run
// checks the others as it reads them.
void RpnCompiler::check_lookup_point(int ARG, std::string_view TEXT) {
  double v = 0.0;
  if (ARG % 2 == 0 || !constant_argument(TEXT, v)) return;
  if (LASTX.known && !(v > LASTX.value)) return ERRSET(SI, PASLOOKUPX);
  LASTX = {true, v};
}

// The word WORD (in capitals) as the next token, an ordinary name there.
bool RpnCompiler::word_ahead(std::string_view WORD) {
  return LOOKTOKEN() == IDENT && ERRPOS == 0 && XTOKENNAME.view() == WORD;
}

// condition: conjunction { OR conjunction }
void RpnCompiler::CONDITION() {
  CONJUNCTION();
  while (ERRPOS == 0 && word_ahead("OR")) {
    GETTOKEN();
    CONJUNCTION();
    push_operator(COR);
  }
}

// conjunction: comparison { AND comparison }
void RpnCompiler::CONJUNCTION() {
  COMPARISON();
  while (ERRPOS == 0 && word_ahead("AND")) {
    GETTOKEN();
    COMPARISON();
    push_operator(CAND);
  }
}

// comparison: expression [ relation expression ]; a lone value is true when not 0.
void RpnCompiler::COMPARISON() {
  const bool outer = INCONDITION;
  INCONDITION = true;
  EXPRESSION();
  if (ERRPOS == 0) {
    if (const std::int16_t rel = relation()) {
      EXPRESSION();
      push_operator(rel);
    }
  }
  INCONDITION = outer;
}

// Reads < <= > >= = <> after an expression (the lookahead stopped there on an
// empty name); 0, reading nothing, when none follows.
std::int16_t RpnCompiler::relation() {
  if (LOOKTOKEN() != IDENT || !TOKENNAME.empty() || SI > LS) return 0;
  const char c = at(SI);
  const char d = SI < LS ? at(SI + 1) : '\0';
  std::int16_t rel = 0;
  int width = 1;
  if (c == '<') {
    rel = d == '=' ? CLE : d == '>' ? CNE : CLT;
    width = d == '=' || d == '>' ? 2 : 1;
  } else if (c == '>') {
    rel = d == '=' ? CGE : CGT;
    width = d == '=' ? 2 : 1;
  } else if (c == '=') {
    rel = CEQ;
  }
  if (rel == 0) return 0;
  AFLG = false;
  SI = static_cast<std::int16_t>(SI + width);
  return rel;
}

std::int16_t RpnCompiler::run() {
  OUTST.clear();
  EXPRESSION();
  // Text left over: the last lookahead stopped short or consumed a token no rule took.
  if (ERRPOS == 0 && (SI < LS || SISAVE < SI)) ERRSET(SI, PASNOEND);
  // A formula of a lone ";" (or ending in one after an operator) names nothing.
  if (ERRPOS == 0 && EMPTYPOS != 0) ERRSET(EMPTYPOS, PASNOIDENT);
  // A cut postfix text would compile to a different expression.
  if (ERRPOS == 0 && OVERFLOWPOS != 0) ERRSET(OVERFLOWPOS, CSTCOMSTACKOFLOW);
  return ERRPOS;
}

}  // namespace

std::int16_t MAKERPN(MSGCODE& GERROR, std::string_view FST, DGLSTYPE& OUTST) {
  return RpnCompiler(GERROR, FST, OUTST).run();
}

std::int16_t compile_hidden_formula(MSGCODE& GERROR, std::string_view FST, DGLSTYPE& OUTST) {
  return RpnCompiler(GERROR, FST, OUTST, true).run();
}

bool CHECKIDENT(std::string_view T) {
  if (!T.empty() && T.back() == '.') T.remove_suffix(1);
  return T.find_first_of("!$%&'~") == std::string_view::npos;
}

}  // namespace zv
