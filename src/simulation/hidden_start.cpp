#include "simulation/hidden_start.h"

#include <cstring>
#include <vector>

#include "model/hidden_states.h"
#include "model/model_builder.h"
#include "model/stack_reader.h"
#include "simulation/evaluator.h"

namespace zv {
namespace {

// A hidden state and the variable of its input function.
struct HiddenStart {
  int state;
  int input;
};

// The hidden states of m with their inputs, in variable order.
std::vector<HiddenStart> hidden_starts(const MODDESCR& m) {
  std::vector<HiddenStart> out;
  for (int i = 0; i < m.NOFDGL; ++i) {
    const std::string_view name = m.VDESCR[i].NAME.view();
    std::int16_t input = 0;
    if (is_hidden_name(name) && LOOKVAR(m, hidden_input_name(name), input) &&
        m.VDESCR[input].VTYPE == VFUNC && input <= MAXDGL)
      out.push_back({i, input});
  }
  return out;
}

// Sets every state of STARTS once from its input; true when a value changed.
bool one_pass(ZVDATA& zv, MODDESCR& m, const std::vector<HiddenStart>& starts) {
  bool changed = false;
  for (const HiddenStart& h : starts) {
    RESETFUNCVALUES(m);
    RESETSUBST(m);
    const double x = CALCRPN(zv, m.CSPTAB[h.input], m.SVECTOR);
    if (zv.MATHERR != ERROK) return false;
    if (std::memcmp(&x, &m.SVECTOR[h.state], sizeof x) != 0) changed = true;
    m.SVECTOR[h.state] = x;
    m.VDESCR[h.state].VSTART.DIG = x;
  }
  return changed;
}

}  // namespace

void start_hidden_states(ZVDATA& zv) {
  MODDESCR& m = *zv.GMOD;
  const std::vector<HiddenStart> starts = hidden_starts(m);
  if (starts.empty()) return;
  for (std::size_t pass = 0; pass <= starts.size(); ++pass)
    if (!one_pass(zv, m, starts)) break;
  RESETFUNCVALUES(m);
  RESETSUBST(m);
}

}  // namespace zv
