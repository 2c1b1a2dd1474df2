#include "session/display_strings.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <limits>
#include <thread>

#include "base/numbers.h"
#include "session/random_values.h"

namespace zv {
namespace {

// Width of the name part of a list line.
constexpr std::size_t kNameWidth = 13;

// NAME padded with blanks to 13 characters, then SEP, then TEXT.
std::string list_line(std::string_view name, std::string_view sep, std::string_view text) {
  std::string s(name);
  if (s.size() < kNameWidth) s.append(kNameWidth - s.size(), ' ');
  s += sep;
  s += text;
  return s;
}

// The start value of a variable in its short list form: "2.0", "0.050", "1.2345E+8".
std::string start_value_text(double v) {
  std::string s = without_blanks(PREPDIGSTR(v, 7).view());
  if (s.find('E') == std::string::npos) THROWAWAY(s, '0');
  return s;
}

// Length of S as a 16-bit line length.
std::int16_t line_length(std::size_t n) {
  return static_cast<std::int16_t>(
      std::min<std::size_t>(n, std::numeric_limits<std::int16_t>::max()));
}

// Longest of BUILD(i) over the entries of TAB in use.
template <class Tab, class Build>
std::int16_t longest_entry(const Tab& TAB, Build build) {
  std::size_t longest = 0;
  for (std::size_t i = 0; i < std::size(TAB); ++i)
    if (TAB[i]) longest = std::max(longest, build(static_cast<std::int16_t>(i)).size());
  return line_length(longest);
}

// Number of entries of TAB in use.
template <class Tab>
std::int16_t entries_in_use(const Tab& TAB) {
  return static_cast<std::int16_t>(
      std::count_if(std::begin(TAB), std::end(TAB), [](const auto* p) { return p != nullptr; }));
}

// One number of the loop text. A value kept in exponent style has no fixed style
// of its own, so its shortest exact form is written; the loop must read back as it was.
std::string loop_number(const DIGDOUBLE& D) {
  if (!D.EXPO) {
    // A fixed form longer than the 32 characters the reader takes (a huge number,
    // widened by rounding) would read back cut, as another value.
    std::string fixed = fixed_form(D.DIG, D.VK, D.NK);
    if (fixed.size() <= 32) return fixed;
  }
  // The shortest exact exponent form: plain digits could need more decimals than
  // the fixed style read back from them keeps ("0.0022222222222222222").
  char buf[40];
  const auto res = std::to_chars(buf, buf + sizeof buf, D.DIG, std::chars_format::scientific);
  return std::string(buf, res.ptr);
}

// Reads one loop number with its style into D; false when it is no number.
bool read_loop_number(std::string_view text, DIGDOUBLE& D) {
  const STR32 t = strip_blanks(text);
  double v = 0.0;
  MSGCODE res = ERROK;
  MYVAL(t, v, res);
  if (res != ERROK || t.empty()) return false;
  D.DIG = v;
  VKNK(t, D);
  return true;
}

// Reads a 16-bit integer that makes up all of TEXT (blanks around it allowed).
bool read_int16(std::string_view text, std::int16_t& out) {
  text = strip_blanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return false;
  if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
    return false;
  out = static_cast<std::int16_t>(v);
  return true;
}

// N in decimal with a leading "0" when it has one digit.
std::string two_digits(std::int32_t n) {
  std::string s = std::to_string(n);
  return s.size() == 1 ? "0" + s : s;
}

}  // namespace

std::string BUILDVARSTR(const MODDESCR& m, const LOOPDESCR& loop, std::int16_t I) {
  if (I < 0 || I > MAXVAR) return {};
  const VARDESCRTYPE& v = m.VDESCR[I];
  std::string value;
  if (loop.ON && loop.REF == I) {
    value = PLOOPSTR(loop).str();
  } else if (v.RANDPTR) {
    value = RANDSTR(v.RANDPTR).str();
  } else {
    value = start_value_text(v.VSTART.DIG);
  }
  return list_line(v.NAME, " = ", value);
}

std::string BUILDCONDSTR(const MODDESCR& m, std::int16_t I) {
  if (I < 0 || I > MAXCOND || !m.CONDTAB[I]) return {};
  return list_line(m.CONDTAB[I]->NAME, " = ", m.CONDTAB[I]->CSTR);
}

std::string BUILDVALSTR(const MODDESCR& m, std::int16_t I) {
  if (I < 0 || I > MAXVSTATE || !m.VSTATETAB[I]) return {};
  return list_line(m.VSTATETAB[I]->CHAIN, " : ", m.VSTATETAB[I]->STATES);
}

std::string BUILDDGLSTR(const MODDESCR& m, std::int16_t I) {
  if (I < 0 || I > MAXEQSTATE || !m.EQSTATETAB[I]) return {};
  return list_line(m.EQSTATETAB[I]->CHAIN, " : ", m.EQSTATETAB[I]->STATES);
}

std::int16_t LONGESTVAR(const MODDESCR& m, const LOOPDESCR& loop) {
  std::size_t longest = 0;
  for (std::int16_t i = 0; i < std::min<int>(m.NOFVAR, MAXVAR + 1); ++i)
    longest = std::max(longest, BUILDVARSTR(m, loop, i).size());
  return line_length(longest);
}

std::int16_t LONGESTCOND(const MODDESCR& m) {
  return longest_entry(m.CONDTAB, [&](std::int16_t i) { return BUILDCONDSTR(m, i); });
}

std::int16_t LONGESTVAL(const MODDESCR& m) {
  return longest_entry(m.VSTATETAB, [&](std::int16_t i) { return BUILDVALSTR(m, i); });
}

std::int16_t LONGESTDGLCHANGE(const MODDESCR& m) {
  return longest_entry(m.EQSTATETAB, [&](std::int16_t i) { return BUILDDGLSTR(m, i); });
}

std::int16_t LONGESTDGL(const MODDESCR& m) {
  std::size_t longest = 0;
  const int last = std::min<int>(LASTDGL(m), MAXDGL);
  for (int i = 0; i <= last; ++i) longest = std::max(longest, equation_layout(m.DGLTAB[i]).size());
  return line_length(longest);
}

std::int16_t HOWMUCHCONDS(const MODDESCR& m) { return entries_in_use(m.CONDTAB); }
std::int16_t HOWMUCHVAL(const MODDESCR& m) { return entries_in_use(m.VSTATETAB); }
std::int16_t HOWMUCHDGLCHANGE(const MODDESCR& m) { return entries_in_use(m.EQSTATETAB); }

std::int16_t LASTDGL(const MODDESCR& m) {
  return static_cast<std::int16_t>(m.NOFDGL + m.NOFFUNC + m.NOFDIFF + m.NOFSUBST - 1);
}

std::int16_t NOFTAPES(const MODDESCR& m) {
  std::int16_t n = 0;
  for (int i = 0; i < std::min<int>(m.NOFVAR, MAXVAR + 1); ++i)
    if (m.VDESCR[i].REC) ++n;
  return n;
}

STR100 PLOOPSTR(const LOOPDESCR& L) {
  return STR100("[" + loop_number(L.LSTART) + "&" + loop_number(L.LEND) + "]" +
                loop_number(L.LSTEP));
}

bool STRLOOPP(std::string_view S, LOOPDESCR& L, bool& ERR) {
  ERR = false;
  if (S.empty() || S[0] != '[') return false;
  const std::size_t close = S.find(']', 1);
  const std::size_t amp = close == std::string_view::npos ? close : S.substr(0, close).find('&', 1);
  DIGDOUBLE start, end, step;
  ERR = amp == std::string_view::npos ||
        !read_loop_number(S.substr(1, amp - 1).substr(0, 32), start) ||
        !read_loop_number(S.substr(amp + 1, close - amp - 1).substr(0, 32), end) ||
        !read_loop_number(S.substr(close + 1).substr(0, 32), step);
  if (ERR) return true;
  L.ON = true;
  L.LSTART = start;
  L.LEND = end;
  L.LSTEP = step;
  L.LACT.DIG = start.DIG;
  return true;
}

void BUILDWINPOS(MSGCODE& GERROR, std::string_view PS, WINDESCRTYPE& WD) {
  std::int16_t f[7] = {};
  std::size_t at = 0;
  for (std::int16_t& field : f) {
    const std::size_t sign = PS.find('@', at);
    if (sign == std::string_view::npos) return;
    if (!read_int16(PS.substr(at, sign - at), field)) {
      GERROR = kWinPosUnreadable;
      return;
    }
    at = sign + 1;
  }
  WD.X = f[0];
  WD.Y = f[1];
  WD.W = f[2];
  WD.H = f[3];
  WD.XSCROLL = f[4];
  WD.YSCROLL = f[5];
  // A mode no window has: show the window closed rather than trust the number.
  WD.WMODE = (f[6] >= ISOPEN && f[6] <= WASFULL) ? static_cast<WINMODETYPE>(f[6]) : ISCLOSE;
}

void FORMENDO(MODDESCR& m) {
  for (int i = 0; i < std::min<int>(m.NOFVAR, MAXVAR + 1); ++i) {
    VARDESCRTYPE& v = m.VDESCR[i];
    if (v.VTYPE == VFUNC) VKNK(STRIP(PREPDIGSTR(v.VSTART.DIG, 8).view()), v.VSTART);
  }
}

void SEVENUP(STR32& S) {
  const std::size_t dot = S.view().find('.');
  const int p = dot == std::string_view::npos ? 0 : static_cast<int>(dot) + 1;
  if (p >= 8) return;
  S = std::string(static_cast<std::size_t>(8 - p), ' ') + S.str();
}

void THROWAWAY(std::string& S, char C) {
  // Only a C may go: the last digit of "3.001" is no trailing zero.
  while (S.size() >= 2 && S.back() == C && S[S.size() - 2] == C) S.pop_back();
}

DGLSTYPE BUILDTIMESTR(std::int32_t L) {
  std::string t = std::to_string(L % 1000).substr(0, 2) + " msec";
  L /= 1000;
  if (L <= 0) return t;
  t = two_digits(L % 60) + " sec " + t;
  L /= 60;
  if (L <= 0) return t;
  t = two_digits(L % 60) + " min " + t;
  L /= 60;
  if (L <= 0) return t;
  return two_digits(L) + " hrs " + t;
}

void DELAY(std::uint32_t MSEC) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const auto wait = std::chrono::milliseconds(MSEC);
  while (Clock::now() - start <= wait) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool OPENFILE(std::ifstream& FIL, std::string_view FS) {
  if (FIL.is_open()) FIL.close();
  FIL.clear();
  FIL.open(std::string(FS));
  return FIL.is_open();
}

std::string_view variable_kind_word(VTYPETYPE KIND) {
  switch (KIND) {
    case VDGL:
      return "differential";
    case VFUNC:
      return "function";
    case VSUBST:
      return "substitution";
    case VDIFF:
      return "difference";
    case VPAR:
      return "parameter";
  }
  return "?";
}

std::string start_value_text(const ZVDATA& zv, int I, bool TYPED) {
  const VARDESCRTYPE& v = zv.ACTMOD.VDESCR[I];
  if (zv.LDESCR.ON && zv.LDESCR.REF == I) return PLOOPSTR(zv.LDESCR).str();
  if (v.VATTR == ARAND && v.RANDPTR) return RANDSTR(v.RANDPTR).str();
  if (v.VTYPE == VFUNC || v.VTYPE == VSUBST) return "endogen";
  if (!TYPED) return shortest_text(v.VSTART.DIG);
  if (v.VSTART.EXPO) return STRIP(PREPDIGSTR(v.VSTART.DIG, 8).view()).str();
  return STRIP(DIGSTR(v.VSTART).view()).str();
}

}  // namespace zv
