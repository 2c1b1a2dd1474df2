// Numbers as a user types them: MYVAL reads the text and VKNK keeps the style it
// was typed in. A number read is written in the form a model file keeps it in,
// which must read back to (nearly) the same value, and in the display forms.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "base/numbers.h"
#include "fuzz_support.h"

namespace zv::fuzzing {
namespace {

// Largest difference between V and the value its fixed form with D decimals reads back as.
double fixed_form_tolerance(double v, int d) {
  const int decimals = d < 0 ? 0 : (d > 18 ? 18 : d);
  return 0.51 * std::pow(10.0, -decimals) + 1e-15 * std::fabs(v);
}

// The form the model file gives D must read back.
void check_file_form(const DIGDOUBLE& d) {
  const std::string text = d.EXPO ? long_exp_form(d.DIG) : fixed_form(d.DIG, d.VK, d.NK);
  double back = 0.0;
  MSGCODE res = ERROK;
  MYVAL(text, back, res);
  ZV_FUZZ_CHECK(res == ERROK, text);
  if (d.EXPO) {
    ZV_FUZZ_CHECK(text.size() == 23, text);
    ZV_FUZZ_CHECK(std::fabs(back - d.DIG) <= 1e-14 * std::fabs(d.DIG), text);
  } else {
    ZV_FUZZ_CHECK(std::fabs(back - d.DIG) <= fixed_form_tolerance(d.DIG, d.NK), text);
  }
}

// The display forms of V: none may fail, and the compact one keeps its width.
void check_display_forms(double v) {
  const DGLSTYPE compact = PREPDIGSTR(v, 8);
  ZV_FUZZ_CHECK(compact.size() >= 8 && compact.size() <= 16, compact.view());
  const DGLSTYPE exp = BUILDEXPSTR(std::fabs(v), 8, v < 0);
  ZV_FUZZ_CHECK(!exp.empty(), "exponent form");
  const DGLSTYPE stripped = STRIPZEROS(fixed_form(v, 10, 10));
  ZV_FUZZ_CHECK(!stripped.empty(), "stripped form");
  const std::int32_t floor = LEFTOF(v);
  ZV_FUZZ_CHECK(std::fabs(v) >= 2147483647.0 || floor == std::floor(v), "LEFTOF");
}

void read_number(std::string_view text) {
  double v = 42.0;
  MSGCODE res = ERROK;
  MYVAL(text, v, res);
  ZV_FUZZ_CHECK(res == ERROK || res == ERRINVFORMAT || res == ERRVALTOOBIG, "MYVAL code");
  if (res != ERROK) {
    ZV_FUZZ_CHECK(v == 42.0, "a refused text leaves V alone");
    return;
  }
  ZV_FUZZ_CHECK(std::isfinite(v) && std::fabs(v) < 1e301, "a number read is a number");
  DIGDOUBLE d = NORMALVKNK;
  d.DIG = v;
  VKNK(STRIP(text).view(), d);
  ZV_FUZZ_CHECK(d.VK >= 1 && d.NK >= 1, "style");
  check_file_form(d);
  check_display_forms(v);
}

}  // namespace
}  // namespace zv::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zv::fuzzing::read_number(zv::fuzzing::as_text(data, size));
  return 0;
}
