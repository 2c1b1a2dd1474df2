#include "session/random_values.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <string>

#include "base/numbers.h"

namespace zv {
namespace {

// Longest parameter text the descriptor reader takes; longer ones are cut there.
constexpr std::size_t kParamChars = 16;

// The distribution named by the one-letter prefix (any case); false for anything else.
bool mode_of_letter(std::string_view s, RANDMODETYPE& mode) {
  if (s.size() != 1) return false;
  switch (s[0]) {
    case 'N':
    case 'n':
      mode = NORM;
      return true;
    case 'R':
    case 'r':
      mode = EQUAL;
      return true;
    case 'E':
    case 'e':
      mode = EXPONENTIAL;
      return true;
    default:
      return false;
  }
}

// The letter that opens the text form of MODE.
char letter_of_mode(RANDMODETYPE mode) {
  switch (mode) {
    case EQUAL:
      return 'R';
    case EXPONENTIAL:
      return 'E';
    default:
      return 'N';
  }
}

// A parameter read from its text: the value and the style in which it was typed.
DIGDOUBLE parameter_of(std::string_view text, double value) {
  DIGDOUBLE d = NORMALVKNK;
  d.DIG = value;
  VKNK(text, d);
  return d;
}

// The validation code of a freshly read descriptor (0 when its parameters fit).
MSGCODE validate(const RANDDESCR& p) {
  switch (p.RMODE) {
    case NORM:
      return p.SIGMA().DIG < 0.0 ? ERRNEGSIGMA : ERROK;
    case EQUAL:
      return p.RHI().DIG < p.RLO().DIG ? ERRINVRANDRANGE : ERROK;
    case EXPONENTIAL:
      return (p.RUNUSED().DIG < 0.0 || p.RLAMBDA().DIG <= 0.0) ? ERRINVRANDRANGE : ERROK;
  }
  return ERROK;
}

// V in exponent form with PRECISION mantissa digits after the point (-1: the fewest
// that read back exactly), written "1.5E-5": capital E, no "+", no leading zeros.
std::string exponent_text(double v, int precision) {
  char buf[64];
  const auto res =
      precision < 0
          ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific)
          : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision);
  const std::string_view t(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e = t.find('e');
  if (e == std::string_view::npos) return std::string(t);  // inf or nan
  std::string out(t.substr(0, e));
  out += 'E';
  std::string_view exp = t.substr(e + 1);
  if (exp.front() == '-') out += '-';
  if (exp.front() == '-' || exp.front() == '+') exp.remove_prefix(1);
  while (exp.size() > 1 && exp.front() == '0') exp.remove_prefix(1);
  out += exp;
  return out;
}

// The exponent form without its point, the exponent lowered to match ("1.5E-5"
// as "15E-6"), which saves a character when the exponent keeps its width.
std::string integer_mantissa_text(double v) {
  const std::string t = exponent_text(v, -1);
  const std::size_t point = t.find('.'), e = t.find('E');
  if (point == std::string::npos || e == std::string::npos) return t;
  const int decimals = static_cast<int>(e - point - 1);
  const int exp = std::stoi(t.substr(e + 1));
  return t.substr(0, point) + t.substr(point + 1, static_cast<std::size_t>(decimals)) + "E" +
         std::to_string(exp - decimals);
}

// The shortest plain digits of V without a zero before the point (".25").
std::string plain_text(double v) {
  std::string t = shortest_text(v);
  const std::size_t zero = t[0] == '-' ? 1 : 0;
  if (t.compare(zero, 2, "0.") == 0) t.erase(zero, 1);
  return t;
}

// A parameter typed with an exponent, written so that it reads back as the same
// number: the first exact form that fits the reader's width (exponent forms
// first, plain digits last), else as many digits as the width allows.
std::string exact_parameter_text(double v) {
  for (const std::string& s : {exponent_text(v, -1), integer_mantissa_text(v), plain_text(v)}) {
    double back = 0.0;
    MSGCODE res = ERROK;
    if (s.size() <= kParamChars) MYVAL(s, back, res);
    if (s.size() <= kParamChars && res == ERROK && back == v) return s;
  }
  std::string s = exponent_text(v, 15);
  for (int precision = 14; s.size() > kParamChars && precision >= 0; --precision)
    s = exponent_text(v, precision);
  return s;
}

// The text of one parameter: fixed form in its own style, or, when it was typed
// with an exponent, an exponent form that keeps its value.
std::string parameter_text(const DIGDOUBLE& d) {
  if (d.EXPO) return exact_parameter_text(d.DIG);
  // A fixed form longer than the reader takes would read back cut, as another
  // value ("9999999999999999" is 1E16, written with 17 digits): keep it exact.
  const std::string fixed = fixed_form(d.DIG, d.VK, d.NK);
  return fixed.size() <= kParamChars ? fixed : exact_parameter_text(d.DIG);
}

}  // namespace

void seed_random(ZVDATA& zv, std::uint64_t seed) { zv.RANDGEN.seed(seed); }

void seed_random_from_clock(ZVDATA& zv) {
  seed_random(
      zv, static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

double uniform_random(RandomEngine& gen) {
  // The top 53 bits make every double of the grid k / 2^53 equally likely.
  return static_cast<double>(gen() >> 11) * 0x1.0p-53;
}

bool STRRAND(Heap& heap, std::string_view S, RANDDESCRPTR& P, MSGCODE& ERR) {
  ERR = ERROK;
  const std::size_t open = S.find('(');
  if (open == std::string_view::npos) return false;
  RANDMODETYPE mode;
  if (!mode_of_letter(strip_blanks(S.substr(0, open)), mode)) return false;
  std::string_view rest = S.substr(open + 1);
  if (rest.empty() || rest.back() != ')') return false;
  rest.remove_suffix(1);

  const std::size_t comma = rest.find(',');
  const std::string_view t1 = rest.substr(0, comma).substr(0, kParamChars);
  const std::string_view t2 = comma == std::string_view::npos
                                  ? std::string_view()
                                  : rest.substr(comma + 1).substr(0, kParamChars);
  double v1 = 0.0, v2 = 0.0;
  MSGCODE r1 = ERROK, r2 = ERROK;
  MYVAL(t1, v1, r1);
  MYVAL(t2, v2, r2);
  if (r1 != ERROK || r2 != ERROK) return false;

  P = GETRANDPTR(heap);
  if (!P) {
    ERR = ERRNOMEM;
    return true;
  }
  P->RMODE = mode;
  P->P1 = parameter_of(t1, v1);
  P->P2 = parameter_of(t2, v2);
  ERR = validate(*P);
  return true;
}

STR100 RANDSTR(const RANDDESCR* P) {
  if (!P) return STR100(" Random Ptr NIL");
  std::string s(1, letter_of_mode(P->RMODE));
  s += '(';
  s += parameter_text(P->P1);
  s += ',';
  s += parameter_text(P->P2);
  s += ')';
  return STR100(s);
}

double NRANDOM(RandomEngine& gen, double GOPT, double MUE, double SIG) {
  double sum = 0.0;
  for (int i = 0; i < RANDITER; ++i) sum += uniform_random(gen);
  const double z = (sum / RANDITER - 0.5) * GOPT;
  return z * SIG + MUE;
}

double ERANDOM(RandomEngine& gen, double L, double H) { return L + (H - L) * uniform_random(gen); }

double EXPRANDOM(RandomEngine& gen, double LAM, double UNUSE) {
  (void)UNUSE;
  if (!(LAM > 0.0)) return 0.0;  // no distribution; validation refuses such a rate
  // U in (0, 1], so the logarithm is finite and the value never negative.
  const double u = 1.0 - uniform_random(gen);
  return -std::log(u) / LAM + 0.0;  // + 0.0 turns the -0.0 of u = 1 into 0.0
}

double DISPATCHRANDOM(ZVDATA& zv, const RANDDESCR* P) {
  if (!P) return 0.0;
  switch (P->RMODE) {
    case NORM:
      return NRANDOM(zv.RANDGEN, zv.GOPT, P->MU().DIG, P->SIGMA().DIG);
    case EQUAL:
      return ERANDOM(zv.RANDGEN, P->RLO().DIG, P->RHI().DIG);
    case EXPONENTIAL:
      return EXPRANDOM(zv.RANDGEN, P->RLAMBDA().DIG, P->RUNUSED().DIG);
  }
  return 0.0;
}

void RESETRANDOM(MODDESCR& M) {
  for (VARDESCRTYPE& v : M.VDESCR)
    if (v.RANDPTR) v.RANDPTR->RDONE = false;
}

}  // namespace zv
