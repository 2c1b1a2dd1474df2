// Reading typed numbers and writing numbers in the display and file forms.
#include "support/numbers.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace zv {

namespace {

// True for the letter of the exponent in either case.
bool is_exp_letter(char c) { return c == 'E' || c == 'e'; }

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

}  // namespace

void MYVAL(std::string_view S, double& V, MSGCODE& RES) {
  RES = check_exponent(S);
  if (RES != ERROK) return;
  std::string strict;
  if (!normalise_number(S, strict)) {
    RES = ERRINVFORMAT;
    return;
  }
  RES = convert_number(strict, V);
}

}  // namespace zv
