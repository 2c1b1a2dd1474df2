/*
 * Reduces error estimates to one norm and, from that norm, accepts or rejects an attempted step
 * and picks the next step; the PI controller carries the last accepted error and a rejection flag
 * between calls.
 */
#include <algorithm>
#include <cmath>

#include "simulation/stepper.h"

namespace zv {

double mixed_error_norm(const double* E, const double* Y0, const double* Y1, int N, double RTOL,
                        double ATOL) {
  if (N <= 0) return 0.0;
  double sum = 0.0;
  for (int i = 0; i < N; ++i) {
    const double scale = ATOL + RTOL * std::max(std::fabs(Y0[i]), std::fabs(Y1[i]));
    // Without any tolerance only an exact estimate passes.
    const double q = scale > 0.0 ? E[i] / scale : (E[i] == 0.0 ? 0.0 : HUGE_VAL);
    sum += q * q;
  }
  return std::sqrt(sum / N);
}

bool ShrinkGrowController::judge(double& H, double ERR) {
  // An error of exactly 1, or a NaN, is rejected here, while the PI rule accepts 1.
  if (!(ERR < 1.0)) {
    H = static_cast<double>(0.9L * H);
    return false;
  }
  if (ERR < 0.5) H = static_cast<double>(1.111L * H);
  return true;
}

PIController::PIController(int order, double beta)
    : alpha_(1.0 / order - 0.75 * beta), beta_(beta) {}

bool PIController::judge(double& H, double ERR) {
  constexpr double kSafety = 0.9, kMaxGrowth = 5.0, kMaxShrink = 10.0;
  const double fac11 = std::pow(ERR, alpha_);
  if (!(ERR <= 1.0)) {
    // Also a NaN: std::min keeps the 5 then, the largest cut.
    H /= std::min(kMaxGrowth, fac11 / kSafety);
    rejected_ = true;
    return false;
  }
  // With order 5 and beta 0.04 (alpha 0.17), ERR 1 after err_old 1e-4 gives fac ≈ 1/0.692/0.9 ≈
  // 1.61, so the next step is about 0.62 H.
  double fac = fac11 / std::pow(err_old_, beta_) / kSafety;
  fac = std::max(1.0 / kMaxShrink, std::min(kMaxGrowth, fac));
  double next = H / fac;
  if (rejected_) next = std::min(next, H);
  err_old_ = std::max(ERR, 1e-4);
  rejected_ = false;
  H = next;
  return true;
}

void PIController::reset() {
  err_old_ = 1e-4;
  rejected_ = false;
}

}  // namespace zv
