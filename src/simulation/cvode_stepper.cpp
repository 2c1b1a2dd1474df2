/*
 * Wraps one CVODE BDF integration with a dense Newton solver behind plain arrays of doubles: start
 * builds the context, vectors, matrix, solver and integrator, step advances one internal step at a
 * time, interpolate reads the state inside the last step, and restart reinitializes at a new time
 * and state without rebuilding anything. Callbacks come back through the stepper's pointer as user
 * data and record the caller's own failure code in rhs_code_. Counters survive restarts because
 * each restart adds them to before_, and figures adds the current stretch on top. release undoes
 * start and may run any number of times.
 */
#include "simulation/cvode_stepper.h"

#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>
#include <sunlinsol/sunlinsol_dense.h>
#include <sunmatrix/sunmatrix_dense.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace zv {

// CVODE's callbacks; they reach the stepper through its user data.
struct CvodeEntries {
  // A positive caller code becomes 1, which CVODE treats as recoverable and retries with a smaller
  // step; a negative code becomes -1 and stops the step. The exact code stays in rhs_code_ either
  // way.
  static int rhs(sunrealtype t, N_Vector y, N_Vector dy, void* self) {
    auto& s = *static_cast<CvodeStepper*>(self);
    const int code = s.rhs_(s.user_, t, N_VGetArrayPointer(y), N_VGetArrayPointer(dy));
    if (code != 0) s.rhs_code_ = code;
    return code > 0 ? 1 : code < 0 ? -1 : 0;
  }
  // Any nonzero code from the root function is reported to CVODE as -1, a failure; the exact code
  // stays in rhs_code_.
  static int roots(sunrealtype t, N_Vector y, sunrealtype* g, void* self) {
    auto& s = *static_cast<CvodeStepper*>(self);
    const int code = s.g_(s.user_, t, N_VGetArrayPointer(y), g);
    if (code != 0) s.rhs_code_ = code;
    return code != 0 ? -1 : 0;
  }
  // Keeps CVODE's message for the caller instead of letting it write to stderr.
  static void error(int, const char*, const char* function, char* msg, void* self) {
    // snprintf truncates to the buffer, so a long message is cut rather than overrunning message_;
    // a later message replaces an earlier one.
    auto& s = *static_cast<CvodeStepper*>(self);
    std::snprintf(s.message_, sizeof s.message_, "%s: %s", function ? function : "CVODE",
                  msg ? msg : "");
  }
};

namespace {

N_Vector vec(void* v) { return static_cast<N_Vector>(v); }

// Adds the counters of B to A (the figures of two stretches of one run).
void add_figures(CvodeFigures& a, const CvodeFigures& b) {
  // last_order and last_step are not summed, so the totals of figures keep those two from the
  // current stretch only.
  a.steps += b.steps;
  a.error_test_failures += b.error_test_failures;
  a.rhs_evaluations += b.rhs_evaluations;
  a.jacobian_evaluations += b.jacobian_evaluations;
  a.newton_iterations += b.newton_iterations;
  a.newton_failures += b.newton_failures;
  a.root_evaluations += b.root_evaluations;
}

}  // namespace

CvodeStepper::~CvodeStepper() { release(); }

void CvodeStepper::release() {
  if (mem_) CVodeFree(&mem_);
  if (LS_) SUNLinSolFree(static_cast<SUNLinearSolver>(LS_));
  if (A_) SUNMatDestroy(static_cast<SUNMatrix>(A_));
  if (y_) N_VDestroy(vec(y_));
  if (dky_) N_VDestroy(vec(dky_));
  if (ctx_) {
    SUNContext c = static_cast<SUNContext>(ctx_);
    SUNContext_Free(&c);
  }
  delete[] roots_found_;
  // Nulling every handle makes a second release, from start or the destructor, free nothing twice.
  mem_ = LS_ = A_ = y_ = dky_ = ctx_ = nullptr;
  roots_found_ = nullptr;
  n_ = nroots_ = 0;
}

int CvodeStepper::start(int n, double t0, const double* y0, const CvodeSettings& s, OdeRhs rhs,
                        void* user, int nroots, OdeRoots roots) {
  // Starting again on a live stepper first frees the previous integrator and its counters.
  release();
  before_ = CvodeFigures{};
  failure_ = rhs_code_ = 0;
  message_[0] = '\0';
  if (n <= 0 || !rhs) return CV_ILL_INPUT;
  rhs_ = rhs;
  g_ = roots;
  user_ = user;
  n_ = n;
  t_ = t_prev_ = t0;
  stop_ = s.stop_time;

  SUNContext c = nullptr;
  // Each failed allocation releases whatever was built so far, so a failed start leaves the
  // stepper empty.
  if (SUNContext_Create(nullptr, &c) != 0 || !c) return release(), CV_MEM_FAIL;
  ctx_ = c;
  y_ = N_VNew_Serial(n, c);
  dky_ = N_VNew_Serial(n, c);
  if (!y_ || !dky_) return release(), CV_MEM_FAIL;
  std::memcpy(N_VGetArrayPointer(vec(y_)), y0, sizeof(double) * n);
  mem_ = CVodeCreate(CV_BDF, c);
  if (!mem_) return release(), CV_MEM_FAIL;
  // The handler is installed before CVodeInit so that the messages of initialization also land in
  // message_.
  int flag = CVodeSetErrHandlerFn(mem_, CvodeEntries::error, this);
  if (flag == CV_SUCCESS) flag = CVodeInit(mem_, CvodeEntries::rhs, t0, vec(y_));
  if (flag == CV_SUCCESS) flag = CVodeSetUserData(mem_, this);
  if (flag == CV_SUCCESS) flag = CVodeSStolerances(mem_, s.rtol, s.atol);
  if (flag == CV_SUCCESS) {
    // Newton iteration on a dense matrix; without a Jacobian function CVODE forms it
    // by difference quotients of the derivatives.
    A_ = SUNDenseMatrix(n, n, c);
    LS_ = A_ ? SUNLinSol_Dense(vec(y_), static_cast<SUNMatrix>(A_), c) : nullptr;
    flag = LS_ ? CVodeSetLinearSolver(mem_, static_cast<SUNLinearSolver>(LS_),
                                      static_cast<SUNMatrix>(A_))
               : CV_MEM_FAIL;
  }
  if (flag == CV_SUCCESS) flag = CVodeSetMaxOrd(mem_, s.max_order);
  if (flag == CV_SUCCESS && s.max_step > 0.0) flag = CVodeSetMaxStep(mem_, s.max_step);
  if (flag == CV_SUCCESS && s.min_step > 0.0) flag = CVodeSetMinStep(mem_, s.min_step);
  if (flag == CV_SUCCESS && s.first_step > 0.0) flag = CVodeSetInitStep(mem_, s.first_step);
  if (flag == CV_SUCCESS) flag = CVodeSetMaxHnilWarns(mem_, -1);
  // An infinite stop time means no stop; CVODE is only told of a finite one.
  if (flag == CV_SUCCESS && std::isfinite(stop_)) flag = CVodeSetStopTime(mem_, stop_);
  if (flag == CV_SUCCESS && nroots > 0 && roots) {
    // Value-initialized to zero; if the allocation fails, release later sets nroots_ back to 0.
    roots_found_ = new (std::nothrow) int[nroots]();
    nroots_ = nroots;
    flag = roots_found_ ? CVodeRootInit(mem_, nroots, CvodeEntries::roots) : CV_MEM_FAIL;
  }
  if (flag != CV_SUCCESS) release();
  return flag;
}

CvodeOutcome CvodeStepper::step() {
  // Cleared per step, so rhs_code and the failure code describe only the latest call.
  failure_ = rhs_code_ = 0;
  if (!mem_) {
    failure_ = CV_MEM_NULL;
    return CvodeOutcome::Failed;
  }
  // In one-step mode the target only tells the direction on the first call.
  const double target = std::isfinite(stop_) ? stop_ : t_ + 1.0;
  double tret = t_;
  const int flag = CVode(mem_, target, vec(y_), &tret, CV_ONE_STEP);
  if (flag < 0) {
    failure_ = flag;
    return CvodeOutcome::Failed;
  }
  // t_prev_ and t_ bracket the last step, the span in which interpolate can be asked for a state.
  t_prev_ = t_;
  t_ = tret;
  if (flag == CV_ROOT_RETURN) {
    CVodeGetRootInfo(mem_, roots_found_);
    return CvodeOutcome::Root;
  }
  return flag == CV_TSTOP_RETURN ? CvodeOutcome::Stop : CvodeOutcome::Step;
}

int CvodeStepper::interpolate(double t, double* y) const {
  if (!mem_) return CV_MEM_NULL;
  // Derivative order 0 gives the interpolated state itself; y is written only when CVODE accepts
  // t.
  const int flag = CVodeGetDky(mem_, t, 0, vec(dky_));
  if (flag == CV_SUCCESS) std::memcpy(y, N_VGetArrayPointer(vec(dky_)), sizeof(double) * n_);
  return flag;
}

int CvodeStepper::restart(double t, const double* y) {
  if (!mem_) return CV_MEM_NULL;
  // The counters start again at 0 with CVodeReInit: keep what they held.
  add_figures(before_, figures_since_restart());
  std::memcpy(N_VGetArrayPointer(vec(y_)), y, sizeof(double) * n_);
  int flag = CVodeReInit(mem_, t, vec(y_));
  // The stop time is set again after CVodeReInit so that a restarted run still halts at stop_.
  if (flag == CV_SUCCESS && std::isfinite(stop_)) flag = CVodeSetStopTime(mem_, stop_);
  t_ = t_prev_ = t;
  return flag;
}

int CvodeStepper::set_stop_time(double t) {
  // stop_ is kept even without an integrator; step later uses it as its target.
  stop_ = t;
  return mem_ ? CVodeSetStopTime(mem_, t) : CV_MEM_NULL;
}

const double* CvodeStepper::state() const { return y_ ? N_VGetArrayPointer(vec(y_)) : nullptr; }

CvodeFigures CvodeStepper::figures_since_restart() const {
  CvodeFigures f;
  if (!mem_) return f;
  long v = 0;
  if (CVodeGetNumSteps(mem_, &v) == CV_SUCCESS) f.steps = v;
  if (CVodeGetNumErrTestFails(mem_, &v) == CV_SUCCESS) f.error_test_failures = v;
  if (CVodeGetNumRhsEvals(mem_, &v) == CV_SUCCESS) f.rhs_evaluations = v;
  // The linear solver's difference-quotient calls to the derivatives are counted together with
  // CVODE's own.
  if (CVodeGetNumLinRhsEvals(mem_, &v) == CV_SUCCESS) f.rhs_evaluations += v;
  if (CVodeGetNumJacEvals(mem_, &v) == CV_SUCCESS) f.jacobian_evaluations = v;
  if (CVodeGetNumNonlinSolvIters(mem_, &v) == CV_SUCCESS) f.newton_iterations = v;
  if (CVodeGetNumNonlinSolvConvFails(mem_, &v) == CV_SUCCESS) f.newton_failures = v;
  // Root evaluations are read only when roots were set up, otherwise they stay 0.
  if (nroots_ > 0 && CVodeGetNumGEvals(mem_, &v) == CV_SUCCESS) f.root_evaluations = v;
  int q = 0;
  if (CVodeGetLastOrder(mem_, &q) == CV_SUCCESS) f.last_order = q;
  double h = 0.0;
  if (CVodeGetLastStep(mem_, &h) == CV_SUCCESS) f.last_step = h;
  return f;
}

CvodeFigures CvodeStepper::figures() const {
  CvodeFigures f = figures_since_restart();
  add_figures(f, before_);
  return f;
}

}  // namespace zv
