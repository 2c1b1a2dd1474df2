// The two start-value texts besides plain numbers: a random descriptor
// ("N(10,2)", read by STRRAND) and a parameter loop ("[1&10]0.5", read by
// STRLOOPP). Whatever reads as one is written again (RANDSTR, PLOOPSTR), and the
// written text must read back as the same descriptor or loop.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz_support.h"
#include "session/display_strings.h"
#include "session/random_values.h"

namespace zv::fuzzing {
namespace {

void read_random(ZVDATA& zv, std::string_view text) {
  RANDDESCRPTR p = nullptr;
  MSGCODE err = ERROK;
  if (!STRRAND(zv.HEAP, text, p, err)) {
    ZV_FUZZ_CHECK(!p && zv.HEAP.live() == 0, "no descriptor for other texts");
    return;
  }
  ZV_FUZZ_CHECK(p && (err == ERROK || err == ERRINVRANDRANGE || err == ERRNEGSIGMA), "code");
  if (err == ERROK) {
    ZV_FUZZ_CHECK(std::isfinite(DISPATCHRANDOM(zv, p)), "a draw is a number");
  }
  const STR100 written = RANDSTR(p);
  RANDDESCRPTR q = nullptr;
  MSGCODE err2 = ERROK;
  ZV_FUZZ_CHECK(STRRAND(zv.HEAP, written, q, err2), written.view());
  ZV_FUZZ_CHECK(q->RMODE == p->RMODE && err2 == err, written.view());
  ZV_FUZZ_CHECK(q->P1.DIG == p->P1.DIG && q->P2.DIG == p->P2.DIG, written.view());
  PUTRANDPTR(zv.HEAP, q);
  PUTRANDPTR(zv.HEAP, p);
  ZV_FUZZ_CHECK(zv.HEAP.live() == 0, "records left behind");
}

// Values of two loops agree (to the decimals a fixed form keeps).
bool same_value(const DIGDOUBLE& a, const DIGDOUBLE& b) {
  return a.DIG == b.DIG || std::fabs(a.DIG - b.DIG) <= 1e-15 * std::fabs(a.DIG) + 1e-18;
}

void read_loop(std::string_view text) {
  LOOPDESCR l;
  bool err = false;
  if (!STRLOOPP(text, l, err)) {
    ZV_FUZZ_CHECK(text.empty() || text[0] != '[', "a text opening with [ is a loop");
    return;
  }
  if (err) return;
  ZV_FUZZ_CHECK(l.ON && l.LACT.DIG == l.LSTART.DIG, "loop switched on at its start");
  const STR100 written = PLOOPSTR(l);
  LOOPDESCR back;
  bool err2 = false;
  ZV_FUZZ_CHECK(STRLOOPP(written, back, err2) && !err2, written.view());
  ZV_FUZZ_CHECK(same_value(back.LSTART, l.LSTART) && same_value(back.LEND, l.LEND) &&
                    same_value(back.LSTEP, l.LSTEP),
                written.view());
  // Written again, the loop read back keeps its values exactly.
  LOOPDESCR twice;
  ZV_FUZZ_CHECK(STRLOOPP(PLOOPSTR(back), twice, err2) && !err2, written.view());
  ZV_FUZZ_CHECK(twice.LSTART.DIG == back.LSTART.DIG && twice.LEND.DIG == back.LEND.DIG &&
                    twice.LSTEP.DIG == back.LSTEP.DIG,
                written.view());
}

}  // namespace
}  // namespace zv::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = zv::fuzzing::as_text(data, size);
  auto zv = std::make_unique<zv::ZVDATA>();
  zv::fuzzing::read_random(*zv, text);
  zv::fuzzing::read_loop(text);
  return 0;
}
