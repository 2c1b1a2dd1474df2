// System conditions as the conditions dialog and the model file hand them in,
// one "name @ comparison" a line: the table is checked (CONDOK compiles each side
// with BUILDCOMSTACK and IFINTERPRET), copied, and evaluated on a state.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/numbers.h"
#include "fuzz_support.h"
#include "simulation/evaluator.h"

namespace zv::fuzzing {
namespace {

// The codes CHECKALLCONDS may leave for a table it refuses.
bool condition_code(MSGCODE c) {
  return (c >= PASKAUF && c <= PASEMPTYLINE) || c == IFINVCONDNAME || c == IFNOCOMPOP ||
         c == IFNOFIRSTEXP || c == IFNOSECONDEXP || c == IFVARNOTFOUND || c == CSTCOMSTACKOFLOW ||
         c == IFINVCONDREDEF || c == ERRINVFORMAT || c == ERRVALTOOBIG;
}

// One condition a line, split at its first "@" as the model file stores them.
void fill_table(ZVDATA& zv, std::string_view text) {
  int i = 0;
  for (std::string_view line : lines_of(text)) {
    if (i > MAXCOND) break;
    CONDPTRTYPE c = GETCOND(zv.HEAP);
    ZV_FUZZ_CHECK(c, "allocation");
    const std::size_t at = line.find('@');
    c->NAME = at == std::string_view::npos ? DGLSTYPE() : STRIP(line.substr(0, at));
    c->CSTR = STRIP(at == std::string_view::npos ? line : line.substr(at + 1));
    zv.ACTMOD.CONDTAB[i++] = c;
  }
}

void check_conditions(std::string_view text) {
  auto zv = std::make_unique<ZVDATA>();
  ZV_FUZZ_CHECK(define_policy_model(*zv), "policy model");
  fill_table(*zv, text);
  zv->GERROR = ERROK;
  const std::int16_t bad = CHECKALLCONDS(*zv, zv->ACTMOD.CONDTAB);
  if (bad >= 0) {
    ZV_FUZZ_CHECK(condition_code(zv->GERROR), "condition code");
  } else {
    for (const CONDREC* c : zv->ACTMOD.CONDTAB) {
      if (!c) break;
      check_compiled(c->CS1, zv->ACTMOD.NOFVAR, "left side");
      check_compiled(c->CS2, zv->ACTMOD.NOFVAR, "right side");
    }
    zv->MATHERR = ERROK;
    CALCSYSCOND(*zv, zv->ACTMOD.MYVEC);
    check_evaluation(*zv, 0.0, false, "conditions");
  }
  CONDCOPY(*zv, zv->ACTMOD.CONDTAB, zv->GCONDS);
  for (int i = 0; i <= MAXCOND; ++i) {
    const CONDREC* a = zv->ACTMOD.CONDTAB[i];
    const CONDREC* b = zv->GCONDS[i];
    ZV_FUZZ_CHECK(!a == !b && (!a || (a != b && a->NAME == b->NAME && a->CSTR == b->CSTR)),
                  "copied table");
  }
  CLEARCONDTAB(zv->HEAP, zv->GCONDS);
  release_model(zv->HEAP, zv->ACTMOD);
  ZV_FUZZ_CHECK(zv->HEAP.live() == 0, "records left behind");
}

}  // namespace
}  // namespace zv::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zv::fuzzing::check_conditions(zv::fuzzing::as_text(data, size));
  return 0;
}
