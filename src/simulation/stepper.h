// The pieces an integration method is made of, apart from England's method (which
// keeps its own path in integrator.cpp): the derivatives it asks for, the stepper
// that takes one accepted step, the error norm and the step controller.
#pragma once

#include <memory>

namespace zv {

// The derivatives of the states: DY = f(T, Y) for the N states of a run. Returns 0,
// a positive code for a failure a smaller step may avoid, or a negative code for
// one that ends the run.
class StepperRhs {
 public:
  virtual ~StepperRhs() = default;
  virtual int operator()(long double T, const double* Y, double* DY) = 0;
};

// What a stepper is made with: its derivatives, the number of states and the
// run's step options. RTOL and ATOL are the tolerances of the adaptive methods,
// FIRST the first step they try and the step of the fixed-step methods.
struct StepperSetup {
  StepperRhs* rhs = nullptr;
  int n = 0;
  double rtol = 1e-3, atol = 1e-6;
  double min_step = 0.0, max_step = 0.0, first = 0.0;
};

// What one accepted step did.
struct StepOutcome {
  long double end = 0.0L;    // the time the new states belong to
  int rejected = 0;          // attempts repeated with a smaller step
  bool at_min_step = false;  // accepted at the minimal step with its error too large
  int code = 0;              // the derivatives' fatal code (negative) that ended it, else 0
};

// A method at the level of one accepted step.
class Stepper {
 public:
  virtual ~Stepper() = default;
  // One accepted step of the states Y from time T towards LIMIT, never past it: Y
  // becomes the states at the outcome's end. A failed step leaves Y unspecified.
  virtual StepOutcome advance(long double T, double* Y, long double LIMIT) = 0;
  // The states or equations were changed from outside since the last step: what
  // the stepper kept of it (the last derivative) no longer holds.
  virtual void reset() {}
  // True when states within the last step can be had from dense().
  virtual bool has_dense() const { return false; }
  // The states at time T within the last accepted step, into Y.
  virtual void dense(long double T, double* Y) const { (void)T, (void)Y; }
};

// The weighted root mean square of the error estimates E against the mixed
// tolerance ATOL + RTOL·max(|Y0|, |Y1|): a step is good when it is at most 1.
double mixed_error_norm(const double* E, const double* Y0, const double* Y1, int N, double RTOL,
                        double ATOL);

// Decides the next step from the error norm of the last attempt (1 = the limit).
class StepController {
 public:
  virtual ~StepController() = default;
  // True when an attempt of step H with error norm ERR is accepted; H becomes the
  // step to try next (smaller after a rejection).
  virtual bool judge(double& H, double ERR) = 0;
  // Forgets the history after a restart.
  virtual void reset() {}
};

// England's own rule as a controller: 10 % smaller after a rejection, 11.1 %
// larger after an error below half the limit, otherwise the same.
class ShrinkGrowController : public StepController {
 public:
  bool judge(double& H, double ERR) override;
};

// A proportional-integral controller (as in Hairer's DOPRI5): the step follows the
// error of this attempt and, damped, that of the last accepted one; never grows
// right after a rejection.
class PIController : public StepController {
 public:
  // ORDER is the order of the error estimate's lower solution plus one.
  explicit PIController(int order, double beta = 0.04);
  bool judge(double& H, double ERR) override;
  void reset() override;

 private:
  double alpha_, beta_;
  double err_old_ = 1e-4;
  bool rejected_ = false;
};

}  // namespace zv
