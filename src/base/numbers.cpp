// Reading typed numbers and writing numbers in the display and file forms.
#include "base/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string>
#include <utility>

namespace zv {

namespace {

// True for the letter of the exponent in either case.
bool is_exp_letter(char c) { return c == 'E' || c == 'e'; }

// True for a decimal digit.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads S as an optionally signed decimal 32-bit integer; false when S is not one.
bool read_int32(std::string_view S, std::int64_t& N) {
  std::size_t i = 0;
  bool neg = false;
  if (i < S.size() && (S[i] == '+' || S[i] == '-')) neg = S[i++] == '-';
  if (i == S.size()) return false;
  std::int64_t n = 0;
  for (; i < S.size(); ++i) {
    if (!is_digit(S[i])) return false;
    n = n * 10 + (S[i] - '0');
    if (n > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return false;
  }
  N = neg ? -n : n;
  return N >= std::numeric_limits<std::int32_t>::min() &&
         N <= std::numeric_limits<std::int32_t>::max();
}

// Checks the exponent part of a typed number: refused beyond 300 whatever the mantissa.
MSGCODE check_exponent(std::string_view S) {
  const std::size_t e = S.find_first_of("Ee");
  if (e == std::string_view::npos) return ERROK;
  std::string_view rest = S.substr(e + 1);
  if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) rest.remove_prefix(1);
  std::int64_t n = 0;
  if (!read_int32(rest, n)) return ERRINVFORMAT;
  return n > 300 ? ERRVALTOOBIG : ERROK;
}

// Skips a run of decimal digits from i; returns how many there were.
std::size_t skip_digits(std::string_view S, std::size_t& i) {
  const std::size_t start = i;
  while (i < S.size() && is_digit(S[i])) ++i;
  return i - start;
}

// Rewrites a typed number in the strict form std::from_chars reads, or returns
// false when S is not [blanks][sign](digits[.digits]|.digits|.)[E[sign]digits].
bool normalise_number(std::string_view S, std::string& out) {
  std::size_t i = 0;
  while (i < S.size() && S[i] == ' ') ++i;
  out.clear();
  if (i < S.size() && (S[i] == '+' || S[i] == '-')) {
    if (S[i] == '-') out += '-';
    ++i;
  }
  const std::size_t int_start = i;
  const std::size_t int_len = skip_digits(S, i);
  bool point = false;
  std::size_t frac_start = i, frac_len = 0;
  if (i < S.size() && S[i] == '.') {
    point = true;
    frac_start = ++i;
    frac_len = skip_digits(S, i);
  }
  if (int_len == 0 && !point) return false;
  out += int_len ? S.substr(int_start, int_len) : std::string_view("0");
  out += '.';
  out += frac_len ? S.substr(frac_start, frac_len) : std::string_view("0");
  if (i < S.size() && is_exp_letter(S[i])) {
    out += 'e';
    ++i;
    if (i < S.size() && (S[i] == '+' || S[i] == '-')) out += S[i++];
    const std::size_t exp_start = i;
    if (skip_digits(S, i) == 0) return false;
    out += S.substr(exp_start, i - exp_start);
  }
  return i == S.size();
}

// Decimal order of magnitude of a non-zero strict form "[-]I.Fe[sign]X" (0 for 1..9.99).
std::int64_t decimal_order(const std::string& T) {
  const std::size_t point = T.find('.');
  const std::size_t first = T.find_first_of("123456789");
  const std::size_t e = T.find('e');
  std::int64_t order = first < point ? static_cast<std::int64_t>(point - first) - 1
                                     : -static_cast<std::int64_t>(first - point);
  std::int64_t exp = 0;
  if (e != std::string::npos) {
    const char* from = T.data() + e + 1 + (T[e + 1] == '+');
    std::from_chars(from, T.data() + T.size(), exp);
  }
  return order + exp;
}

// Converts the strict form; a value beyond the double range is refused, one below
// the smallest double reads as zero.
MSGCODE convert_number(const std::string& T, double& V) {
  double v = 0.0;
  const auto [end, ec] = std::from_chars(T.data(), T.data() + T.size(), v);
  if (ec == std::errc::result_out_of_range) {
    if (decimal_order(T) > 0) return ERRVALTOOBIG;
    V = T[0] == '-' ? -0.0 : 0.0;
    return ERROK;
  }
  if (ec != std::errc() || end != T.data() + T.size()) return ERRINVFORMAT;
  V = v;
  return ERROK;
}

// ---- Writing numbers ------------------------------------------------------

// The first 18 significant decimal digits of a value and the power of ten of the
// first one: |V| ~ 0.d0 d1 ... d17 * 10^(EXP10 + 1). Zero has all digits "0".
struct Digits18 {
  char d[18];
  int exp10 = 0;
};

// Digits of a finite V, rounded to nearest at the 18th significant digit.
Digits18 digits_of(double V) {
  Digits18 r;
  std::fill(std::begin(r.d), std::end(r.d), '0');
  if (V == 0) return r;
  char buf[40];
  const auto res =
      std::to_chars(buf, buf + sizeof buf, std::fabs(V), std::chars_format::scientific, 17);
  // buf holds "d.ddddddddddddddddde[+-]xx"
  r.d[0] = buf[0];
  std::copy(buf + 2, buf + 19, r.d + 1);
  std::from_chars(buf + 20 + (buf[20] == '+'), res.ptr, r.exp10);
  return r;
}

// Digit of power of ten P (0 beyond the 18 significant digits).
char digit_at(const Digits18& g, int p) {
  const int k = g.exp10 - p;
  return k >= 0 && k < 18 ? g.d[k] : '0';
}

// Adds one to the last digit of the decimal text T, carrying leftwards.
void round_up(std::string& T) {
  for (auto i = T.rbegin(); i != T.rend(); ++i) {
    if (*i != '9') {
      ++*i;
      return;
    }
    *i = '0';
  }
  T.insert(T.begin(), '1');
}

// The word for a value that has no digits.
std::string non_finite_word(double V) {
  if (std::isnan(V)) return "NAN";
  return V < 0 ? "-INF" : "INF";
}

// T with blanks in front up to WIDTH characters.
std::string pad_left(std::string T, long width) {
  if (width > static_cast<long>(T.size()))
    T.insert(0, static_cast<std::size_t>(width) - T.size(), ' ');
  return T;
}

}  // namespace

void MYVAL(std::string_view S, double& V, MSGCODE& RES) {
  RES = check_exponent(S);
  if (RES != ERROK) return;
  std::string strict;
  if (!normalise_number(S, strict)) {
    RES = ERRINVFORMAT;
    return;
  }
  double v = 0.0;
  RES = convert_number(strict, v);
  // A value whose exponent form needs an exponent beyond 300 ("0.001E-300",
  // "1000E300") could be kept but never read back from a model file.
  if (RES == ERROK && v != 0 && std::abs(std::stoi(long_exp_form(v).substr(18))) > 300)
    RES = ERRVALTOOBIG;
  if (RES == ERROK) V = v;
}

void VKNK(std::string_view S, DIGDOUBLE& D) {
  if (S.find_first_of("Ee") != std::string_view::npos) {
    D.EXPO = true;
    return;
  }
  constexpr std::size_t kMax = std::numeric_limits<std::int16_t>::max();
  const std::size_t p = std::min(S.find('.'), S.size()) + 1;
  D.VK = static_cast<std::int16_t>(std::min(p, kMax));
  D.NK = static_cast<std::int16_t>(S.size() > p ? std::min(S.size() - p, kMax) : 1);
  D.EXPO = false;
}

std::string fixed_form(double V, int W, int D) {
  if (!std::isfinite(V)) return non_finite_word(V);
  D = std::clamp(D, 0, 18);
  const Digits18 g = digits_of(V);
  std::string t;
  for (int p = std::max(g.exp10, 0); p >= -D; --p) t += digit_at(g, p);
  if (digit_at(g, -D - 1) >= '5') round_up(t);
  if (D > 0) t.insert(t.size() - static_cast<std::size_t>(D), 1, '.');
  if (V < 0) t.insert(0, 1, '-');
  return pad_left(std::move(t), W);
}

std::string long_exp_form(double V) {
  if (!std::isfinite(V)) return non_finite_word(V);
  Digits18 g = digits_of(V);
  std::string m(g.d, 15);
  if (g.d[15] >= '5') round_up(m);
  if (m.size() > 15) {  // 9.99...95 carried into a new leading digit
    m.pop_back();
    ++g.exp10;
  }
  if (V == 0) g.exp10 = 0;
  std::string t(1, V < 0 ? '-' : ' ');
  t += m[0];
  t += '.';
  t.append(m, 1, 14);
  t += g.exp10 < 0 ? "E-" : "E+";
  std::string e = std::to_string(std::abs(g.exp10));
  return t + std::string(4 - std::min<std::size_t>(e.size(), 4), '0') + e;
}

std::string shortest_text(double V) {
  if (!std::isfinite(V)) return non_finite_word(V);
  char buf[40];
  const auto res = std::to_chars(buf, buf + sizeof buf, V);
  return std::string(buf, res.ptr);
}

STR32 DIGSTR(const DIGDOUBLE& D) { return fixed_form(D.DIG, D.VK, D.NK); }

DGLSTYPE PREPDIGSTR(double D, std::int16_t MAXC) {
  if (D == 0) return BLANKSTR(static_cast<std::int16_t>(MAXC - 3)).append("0.0");
  if (!std::isfinite(D)) return pad_left(non_finite_word(D), MAXC + 1L);
  const bool neg = D < 0;
  D = std::fabs(D);
  // In extended precision, so that 1000 gives 3 (doubles would give 2.9999...).
  const long double lg = std::log(static_cast<long double>(D)) / std::log(10.0L);
  const int e = static_cast<int>(std::trunc(lg));
  if (std::abs(e) > MAXC - 4) return BUILDEXPSTR(D, MAXC, neg);
  std::string t = e >= 0 ? fixed_form(D, e + 1,
                                      e == 0   ? 3
                                      : e == 1 ? 2
                                               : 1)
                         : fixed_form(D, 1, std::min(3 - e, MAXC - 2));
  if (neg) t.insert(0, 1, '-');
  return pad_left(std::move(t), MAXC + 1L);
}

DGLSTYPE BUILDEXPSTR(double D, std::int16_t MAXC, bool WITHMINUS) {
  if (D < 0) {  // outside the contract: show the sign once rather than twice
    D = -D;
    WITHMINUS = true;
  }
  std::string t;
  if (std::isfinite(D)) {
    const std::string full = long_exp_form(D);
    std::string_view digits = std::string_view(full).substr(19);
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    const std::string x = full.substr(17, 2) + std::string(digits);
    const long keep = std::clamp<long>(MAXC - static_cast<long>(x.size()) + 3, 0, 17);
    t = STRIP(full.substr(0, static_cast<std::size_t>(keep)) + x).str();
  } else {
    t = non_finite_word(D);
  }
  if (WITHMINUS) t.insert(0, 1, '-');
  return pad_left(std::move(t), MAXC + 2L);
}

DGLSTYPE STRIPZEROS(std::string_view S) {
  // Only a decimal fraction loses zeros: "100" or "1.0E+10" must keep theirs.
  if (S.find('.') == std::string_view::npos || S.find_first_of("Ee") != std::string_view::npos)
    return S;
  while (!S.empty() && S.back() == '0') S.remove_suffix(1);
  DGLSTYPE r(S);
  if (S.back() == '.') r.append('0');
  return r;
}

STR4 ISTR(std::int16_t I) { return pad_left(std::to_string(I), 4); }

DGLSTYPE BLANKSTR(std::int16_t L) {
  return std::string(static_cast<std::size_t>(std::clamp<int>(L, 0, 255)), ' ');
}

DGLSTYPE UPSTRING(std::string_view S) {
  std::string r(S);
  for (char& c : r) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return r;
}

DGLSTYPE LOWSTRING(std::string_view S) {
  std::string r(S);
  for (char& c : r) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return r;
}

DGLSTYPE STRIP(std::string_view S) {
  const std::size_t first = S.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return S.substr(first, S.find_last_not_of(' ') - first + 1);
}

std::string without_blanks(std::string_view S) {
  std::string r;
  for (char c : S) {
    if (c != ' ') r += c;
  }
  return r;
}

std::string equation_layout(std::string_view S) {
  const std::size_t p = S.find('=');
  if (p == std::string_view::npos) return std::string(13, ' ') + std::string(S);
  std::string r(S.substr(0, p));
  if (r.size() < 13) r.append(13 - r.size(), ' ');
  return r.append(S.substr(p));
}

std::int32_t LEFTOF(double D) {
  if (std::isnan(D)) return 0;
  const double f = std::floor(D);
  if (f >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (f <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(f);
}

std::string_view strip_blanks(std::string_view S) {
  while (!S.empty() && S.front() == ' ') S.remove_prefix(1);
  while (!S.empty() && S.back() == ' ') S.remove_suffix(1);
  return S;
}

}  // namespace zv
