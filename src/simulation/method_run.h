// The steps of a run with a method other than England's: the model's derivatives
// for its stepper, the limit of each step (the end time; the recording grid for the
// fixed-step methods and where difference equations need it), a restart when a
// policy changed what the stepper kept, conditions located inside a step on the
// dense output, steps that end on the switching times of step, pulse and ramp, and
// the values at a recording point passed inside a step.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

#include "session/zvdata.h"
#include "simulation/integrator.h"
#include "simulation/stepper.h"

namespace zv {

struct RunPlan;
class AttemptStages;

class MethodRun {
 public:
  virtual ~MethodRun() = default;
  // One accepted step from ALTVEC at TIME into NEUVEC, as step_attempts does for
  // England's method: substitutions for the end of the step, then the states.
  virtual StepResult step(SVECTORTYPE& ALTVEC, SVECTORTYPE& NEUVEC, long double TIME,
                          const StepOptions& O) = 0;

  // A recording point passed inside the last step: its time and the values there
  // (states from the dense output, functions and substitutions computed for them).
  bool row_ready = false;
  long double row_time = 0.0L;
  SVECTORTYPE row = {};
};

// The run of method line METHOD (which has a stepper) for the model in GMOD with
// PLAN and the options O; empty when there is no memory.
std::unique_ptr<MethodRun> make_method_run(ZVDATA& zv, RunPlan& PLAN, std::uint8_t METHOD,
                                           const StepOptions& O);

// The derivatives of the model in GMOD for a stepper: the states go into a copy of
// the step's vector (base) and every stage is evaluated as England's method
// evaluates its stages (AttemptStages); a pending math error is fatal.
class ModelRhs : public StepperRhs {
 public:
  ModelRhs(ZVDATA& zv, RunPlan& plan) : zv_(zv), plan_(plan) {}
  // The vector whose entries beyond the states the stages read.
  void set_base(const double* base) { base_ = base; }
  // A math error of a stage is returned as a positive code and cleared, so that the
  // stepper retries a smaller step (the stiff methods), instead of ending the run.
  bool recoverable = false;
  // The latest time the derivatives are computed at: a step that ends on a
  // switching time sees the time functions there as they were just before it.
  long double ceiling = HUGE_VALL;
  // The stages every evaluation of one step runs through (nothing they decide on
  // changes within a step); without them each evaluation sets up its own.
  void hold_stages(AttemptStages* STAGES) { held_ = STAGES; }
  int operator()(long double T, const double* Y, double* DY) override;

 private:
  int evaluate(AttemptStages& stage, long double T, const double* Y, double* DY);
  int evaluate_alone(long double T, const double* Y, double* DY);

  ZVDATA& zv_;
  RunPlan& plan_;
  const double* base_ = nullptr;
  AttemptStages* held_ = nullptr;
};

}  // namespace zv
