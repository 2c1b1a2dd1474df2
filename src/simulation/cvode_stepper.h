// The stiff method: variable-order BDF (orders 1 to 5) through SUNDIALS CVODE, with
// Newton iteration on a dense Jacobian formed by difference quotients. It advances
// one internal step at a time, gives values anywhere inside the last step (dense
// output), locates sign changes of root functions inside a step, and restarts
// from a state a policy changed. Everything is allocated when it starts: a step
// allocates nothing.
#pragma once

#include <cmath>
#include <cstdint>

namespace zv {

// The derivatives of the system at time T and state Y into DY (n values each).
// Returns 0; a positive code when a recoverable error occurred (a guarded
// operation failed: the step is retried smaller); a negative code when the run
// cannot go on.
using OdeRhs = int (*)(void* user, double t, const double* y, double* dy);

// Root functions G[0..nroots) at time T and state Y; a sign change of one inside a
// step is located and ends the step there. Same codes as OdeRhs.
using OdeRoots = int (*)(void* user, double t, const double* y, double* g);

// What a run asks of the method.
struct CvodeSettings {
  double rtol = 1e-6;       // relative tolerance
  double atol = 1e-6;       // absolute tolerance, the same for every component
  double max_step = 0.0;    // 0: no bound
  double min_step = 0.0;    // 0: no bound
  double first_step = 0.0;  // 0: CVODE estimates it
  int max_order = 5;
  double stop_time = HUGE_VAL;  // no step passes it (the run's end time)
};

// The figures of a run so far.
struct CvodeFigures {
  std::uint64_t steps = 0;
  std::uint64_t error_test_failures = 0;  // steps rejected by the error test
  std::uint64_t rhs_evaluations = 0;      // including those for Jacobians
  std::uint64_t jacobian_evaluations = 0;
  std::uint64_t newton_iterations = 0;
  std::uint64_t newton_failures = 0;  // steps retried because Newton did not converge
  std::uint64_t root_evaluations = 0;
  int last_order = 0;
  double last_step = 0.0;
};

// How a call of step() ended.
enum class CvodeOutcome {
  Step,    // an internal step was taken; time() is where it ended
  Root,    // a root function changed its sign; time() is where, roots() which
  Stop,    // the stop time was reached exactly
  Failed,  // the step could not be taken: see failure() and rhs_code()
};

class CvodeStepper {
 public:
  CvodeStepper() = default;
  ~CvodeStepper();
  CvodeStepper(const CvodeStepper&) = delete;
  CvodeStepper& operator=(const CvodeStepper&) = delete;

  // Sets up for N equations from Y0 at T0 (anything set up before is released).
  // NROOTS root functions ROOTS are watched when NROOTS > 0. Returns 0, or a
  // negative CVODE flag when SUNDIALS refused the settings or had no memory.
  int start(int n, double t0, const double* y0, const CvodeSettings& s, OdeRhs rhs, void* user,
            int nroots = 0, OdeRoots roots = nullptr);

  // One internal step towards the stop time (or up to a root inside it).
  CvodeOutcome step();

  // The state at time T inside the last step (between its start and time()) into
  // Y; returns 0, or a negative CVODE flag for a time outside it.
  int interpolate(double t, double* y) const;

  // Starts again from state Y at time T (a policy changed the state or the
  // equations); the order drops to 1, tolerances and settings stay. Returns 0 or a
  // negative CVODE flag.
  int restart(double t, const double* y);

  // A new stop time; returns 0 or a negative CVODE flag.
  int set_stop_time(double t);

  bool started() const { return mem_ != nullptr; }
  int size() const { return n_; }
  double time() const { return t_; }
  // The time the last step started from.
  double step_start() const { return t_prev_; }
  // The state at time().
  const double* state() const;
  // After a Root outcome: roots()[i] is nonzero for each root function that
  // changed its sign (+1 rising, -1 falling).
  const int* roots() const { return roots_found_; }
  // After a Failed outcome: the CVODE flag, and the last nonzero code the
  // derivatives returned in that call (0 when they returned none).
  int failure() const { return failure_; }
  int rhs_code() const { return rhs_code_; }
  // The last message CVODE gave (empty when none).
  const char* message() const { return message_; }
  CvodeFigures figures() const;

 private:
  friend struct CvodeEntries;  // CVODE's callbacks, in the source file
  void release();
  CvodeFigures figures_since_restart() const;

  void* ctx_ = nullptr;  // SUNContext
  void* mem_ = nullptr;  // CVODE's memory
  void* y_ = nullptr;    // N_Vector: the state at t_
  void* dky_ = nullptr;  // N_Vector: interpolated values
  void* A_ = nullptr;    // SUNMatrix: the dense Newton matrix
  void* LS_ = nullptr;   // SUNLinearSolver
  OdeRhs rhs_ = nullptr;
  OdeRoots g_ = nullptr;
  void* user_ = nullptr;
  int n_ = 0;
  int nroots_ = 0;
  int* roots_found_ = nullptr;
  double t_ = 0.0, t_prev_ = 0.0, stop_ = HUGE_VAL;
  CvodeFigures before_;  // figures of the stretches before the last restart
  int failure_ = 0;
  int rhs_code_ = 0;
  char message_[200] = {};
};

}  // namespace zv
