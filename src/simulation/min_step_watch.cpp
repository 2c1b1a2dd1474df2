#include "simulation/min_step_watch.h"

#include "base/numbers.h"

namespace zv {

void note_min_step(RunStats& S, bool AT_MIN, double T) {
  if (!AT_MIN) {
    S.min_step_stretch = 0;
    return;
  }
  if (S.min_step_longest == 0) S.min_step_first = T;
  if (S.min_step_stretch++ == 0) S.min_step_stretch_from = T;
  if (S.min_step_stretch > S.min_step_longest) {
    S.min_step_longest = S.min_step_stretch;
    S.min_step_longest_from = S.min_step_stretch_from;
  }
}

std::string min_step_warning(const RunStats& S) {
  constexpr std::uint64_t kStretch = 100;
  std::uint64_t n = 0;
  double from = 0.0;
  if (S.min_step_longest >= kStretch) {
    n = S.min_step_longest, from = S.min_step_longest_from;
  } else if (S.min_step_hits > 0 && S.min_step_hits * 100 > S.steps) {
    n = S.min_step_hits, from = S.min_step_first;
  } else {
    return {};
  }
  return "the step was held at its minimum for " + std::to_string(n) +
         " steps from t = " + shortest_text(from) +
         ": the results may be inaccurate; the model may be stiff (try --method bdf)";
}

}  // namespace zv
