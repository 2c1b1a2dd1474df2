// The expression compiler on any text: MAKERPN turns it into postfix text, the
// stack reader INTERP into a compiled expression, which is then evaluated once.
// The same text also goes to INTERP directly, as a postfix text it never wrote.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz_support.h"
#include "model/parser.h"
#include "simulation/evaluator.h"

namespace zv::fuzzing {
namespace {

// Compiles postfix text P into a fresh model; the compiled expression, which the
// caller releases, or nullptr when the reader refused it (GERROR set).
CSPTRTYPE read_postfix(ZVDATA& zv, const DGLSTYPE& p) {
  CSPTRTYPE cs = GETCSPTR(zv.HEAP);
  ZV_FUZZ_CHECK(cs, "allocation");
  cs->RESNAME = "F";
  zv.GERROR = ERROK;
  INTERP(zv, p, cs);
  if (zv.GERROR != ERROK) PUTCSPTR(zv.HEAP, cs);
  return cs;
}

// Evaluates CS against the probe values; the result is a number or a code.
void evaluate(ZVDATA& zv, const CSTABTYPE& cs, bool malformed) {
  SVECTORTYPE sv;
  probe_vector(sv);
  zv.MATHERR = ERROK;
  const double value = CALCRPN(zv, &cs, sv);
  check_evaluation(zv, value, malformed, "formula value");
}

// MAKERPN, then INTERP and one evaluation when the text compiled.
void compile_formula(ZVDATA& zv, std::string_view text) {
  DGLSTYPE postfix;
  const std::int16_t pos = MAKERPN(zv.GERROR, text, postfix);
  const std::int16_t length = static_cast<std::int16_t>(DGLSTYPE(text).size());
  ZV_FUZZ_CHECK(pos >= 0 && pos <= length + 1, "error position inside the text");
  ZV_FUZZ_CHECK((pos == 0) == (zv.GERROR == ERROK), "a position exactly with a code");
  if (pos != 0) return;
  ZV_FUZZ_CHECK(!postfix.empty() && postfix[postfix.size() - 1] == ' ', "postfix ends in blank");
  ZV_FUZZ_CHECK(begin_model_build(zv, false), "model record");
  if (CSPTRTYPE cs = read_postfix(zv, postfix)) {
    check_compiled(*cs, zv.DPTR->NOFVAR, "compiled formula");
    evaluate(zv, *cs, false);
    PUTCSPTR(zv.HEAP, cs);
  } else {
    // The reader refuses only what the compiler cannot catch by position: a
    // derivative reference, a bad number, too many elements or variables.
    ZV_FUZZ_CHECK(zv.GERROR == PASNOIDENT || zv.GERROR == CSTCOMSTACKOFLOW ||
                      zv.GERROR == ERRVALTOOBIG || zv.GERROR == ERRTOOMUCHVAR,
                  "stack reader code");
  }
  discard_built_model(zv);
  ZV_FUZZ_CHECK(zv.HEAP.live() == 0, "records left behind");
}

// INTERP on TEXT as if MAKERPN had written it; whatever it reads must evaluate.
void read_raw_postfix(ZVDATA& zv, std::string_view text) {
  zv.GERROR = zv.MATHERR = ERROK;
  ZV_FUZZ_CHECK(begin_model_build(zv, false), "model record");
  if (CSPTRTYPE cs = read_postfix(zv, DGLSTYPE(text))) {
    evaluate(zv, *cs, true);
    PUTCSPTR(zv.HEAP, cs);
  }
  discard_built_model(zv);
  ZV_FUZZ_CHECK(zv.HEAP.live() == 0, "records left behind");
}

}  // namespace
}  // namespace zv::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One session for every input: making one costs more than compiling a formula,
  // and each input leaves it as it found it (no model being built, no record held).
  static const auto session = std::make_unique<zv::ZVDATA>();
  zv::ZVDATA& zv = *session;
  const std::string_view text = zv::fuzzing::as_text(data, size);
  zv.GERROR = zv.MATHERR = zv::ERROK;
  zv::fuzzing::compile_formula(zv, text);
  zv::fuzzing::read_raw_postfix(zv, text);
  ZV_FUZZ_CHECK(!zv.DPTR && zv.GMOD == &zv.ACTMOD, "session left as it was");
  return 0;
}
