/*
 * Tracks how long the step stays at its minimum and turns those figures into a warning.
 * note_min_step must see every accepted step in order, since it keeps the current stretch, the
 * longest one and where they began. held_steps reads the stored figures, and the yes/no test and
 * the warning text both go through it, so they agree.
 */
#include "simulation/min_step_watch.h"

#include "base/numbers.h"

namespace zv {
namespace {

constexpr std::uint64_t kStretch = 100;  // steps in a row at the minimum that warn

// The stretch the warning names: steps and the time they began (0 steps: none).
struct Held {
  std::uint64_t steps = 0;
  double from = 0.0;
};

Held held_steps(const RunStats& S) {
  // A stretch of 100 or more in a row wins and names its own start.
  if (S.min_step_longest >= kStretch) return {S.min_step_longest, S.min_step_longest_from};
  // Otherwise more than 1 % of all steps counts: 3 hits in 250 steps gives 300 > 250, named from
  // the first minimum step.
  if (S.min_step_hits > 0 && S.min_step_hits * 100 > S.steps)
    return {S.min_step_hits, S.min_step_first};
  return {};
}

}  // namespace

void note_min_step(RunStats& S, bool AT_MIN, double T) {
  if (!AT_MIN) {
    S.min_step_stretch = 0;
    return;
  }
  // The longest stretch is still 0 only before the first minimum step, so this records that time
  // once.
  if (S.min_step_longest == 0) S.min_step_first = T;
  // The post-increment sees 0 only on a stretch's first step, which is when its start is taken.
  if (S.min_step_stretch++ == 0) S.min_step_stretch_from = T;
  if (S.min_step_stretch > S.min_step_longest) {
    S.min_step_longest = S.min_step_stretch;
    S.min_step_longest_from = S.min_step_stretch_from;
  }
}

bool min_step_warned(const RunStats& S) { return held_steps(S).steps > 0; }

std::string min_step_warning(const RunStats& S, LANGUAGETYPE LANGUAGE) {
  const Held h = held_steps(S);
  if (h.steps == 0) return {};
  const std::string n = std::to_string(h.steps), t = shortest_text(h.from);
  if (LANGUAGE == GERMAN)
    return "die Schrittweite lag " + n + " Schritte lang ab t = " + t +
           " an ihrem Minimum: die Ergebnisse k\xf6nnen ungenau sein; das Modell ist "
           "vielleicht steif (versuchen Sie --method bdf)";
  return "the step was held at its minimum for " + n + " steps from t = " + t +
         ": the results may be inaccurate; the model may be stiff (try --method bdf)";
}

std::string min_step_sweep_warning(std::uint64_t WARNED, std::uint64_t RUNS) {
  if (WARNED == 0) return {};
  return "in " + std::to_string(WARNED) + " of " + std::to_string(RUNS) +
         " runs the step was held at its minimum: their results may be inaccurate; the "
         "model may be stiff (try --method bdf)";
}

}  // namespace zv
