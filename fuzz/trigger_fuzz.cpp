// Policy triggers: boolean expressions over condition names, translated by
// MAKEBOOLRPN and read by BOOLINTERPRET against a model with five conditions.
// A trigger that compiles is evaluated by ISTRUE for every combination of the
// conditions and compared with a plain stack evaluation of its postfix text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz_support.h"
#include "simulation/bool_conditions.h"

namespace zv::fuzzing {
namespace {

constexpr int kConditions = static_cast<int>(std::size(kConditionNames));

// The value of the postfix trigger RPN when condition k holds the bit k of STATES.
bool stack_value(const MODDESCR& m, std::string_view rpn, unsigned states) {
  std::vector<bool> stack;
  std::size_t i = 0;
  STR32 token;
  while (i < rpn.size() && NEXTELE(rpn, i, token)) {
    if (token == "+" || token == "*") {
      ZV_FUZZ_CHECK(stack.size() >= 2, "operator with two operands");
      const bool r = stack.back();
      stack.pop_back();
      stack.back() = token == "+" ? (stack.back() || r) : (stack.back() && r);
    } else {
      std::int16_t idx = -1;
      ZV_FUZZ_CHECK(ISCONDITION(m, token, idx), "a known condition");
      stack.push_back(((states >> idx) & 1u) != 0);
    }
  }
  ZV_FUZZ_CHECK(stack.size() == 1, "one value left");
  return stack.back();
}

void check_trigger(std::string_view text) {
  auto zv = std::make_unique<ZVDATA>();
  ZV_FUZZ_CHECK(define_policy_model(*zv), "policy model");
  define_policy_conditions(*zv);
  MODDESCR& m = zv->ACTMOD;
  DGLSTYPE rpn;
  zv->GERROR = ERROK;
  const std::int16_t pos = MAKEBOOLRPN(zv->GERROR, text, rpn);
  ZV_FUZZ_CHECK((pos == 0) == (zv->GERROR == ERROK), "a position exactly with a code");
  const MSGCODE c = zv->GERROR;
  ZV_FUZZ_CHECK(c == ERROK || c == PASINV || c == PASKZU || c == PASNOEND || c == PASTOKLEN ||
                    c == CSTCOMSTACKOFLOW,
                "trigger syntax code");
  if (pos == 0) {
    BOOLSTACKTYPE stack;
    const std::uint16_t last = BOOLINTERPRET(*zv, rpn, stack);
    if (zv->GERROR == ERROK) {
      ZV_FUZZ_CHECK(last <= MAXBOOLSIZE, "trigger fits its stack");
      for (unsigned states = 0; states < (1u << kConditions); ++states) {
        for (int k = 0; k < kConditions; ++k) m.CONDTAB[k]->ACTCOND = ((states >> k) & 1u) != 0;
        ZV_FUZZ_CHECK(ISTRUE(m, stack, last) == stack_value(m, rpn, states), rpn.view());
      }
    } else {
      ZV_FUZZ_CHECK(zv->GERROR == IFNOCOND || zv->GERROR == CSTCOMSTACKOFLOW, "reader code");
    }
  }
  release_model(zv->HEAP, m);
  ZV_FUZZ_CHECK(zv->HEAP.live() == 0, "records left behind");
}

}  // namespace
}  // namespace zv::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zv::fuzzing::check_trigger(zv::fuzzing::as_text(data, size));
  return 0;
}
