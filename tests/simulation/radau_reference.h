// A reference for stiff problems, independent of CVODE: the three-stage Radau IIA
// method (order 5) with simplified Newton iteration on the exact Jacobian and the
// step size chosen by step doubling. Slow and plain, for tests only.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace zv {

// Robertson's chemical kinetics.
inline int robertson(void*, double, const double* y, double* dy) {
  // dy[1] is computed last, as minus the other two, so the three rates sum to zero and y0 + y1 +
  // y2 stays constant.
  dy[0] = -0.04 * y[0] + 1e4 * y[1] * y[2];
  dy[2] = 3e7 * y[1] * y[1];
  dy[1] = -dy[0] - dy[2];
  return 0;
}
// The Jacobian is 3x3 and row-major. Row 1 is set last, as minus the sum of rows 0 and 2, matching
// how dy[1] is derived.
inline void robertson_jac(double, const double* y, double* J) {
  J[0] = -0.04, J[1] = 1e4 * y[2], J[2] = 1e4 * y[1];
  J[6] = 0.0, J[7] = 6e7 * y[1], J[8] = 0.0;
  J[3] = -J[0] - J[6], J[4] = -J[1] - J[7], J[5] = -J[2] - J[8];
}

using Rhs = int (*)(void*, double, const double*, double*);
using Jac = void (*)(double, const double*, double*);

class Radau {
 public:
  Radau(int n, Rhs f, Jac jac, double rtol, double atol)
      : n_(n), f_(f), jac_(jac), rtol_(rtol), atol_(atol) {}

  // Integrates Y from T0 to each of the times OUT in turn; returns the states there.
  std::vector<std::vector<double>> run(double t0, std::vector<double> y,
                                       const std::vector<double>& out) {
    std::vector<std::vector<double>> res;
    // The first step is 1e-6; h carries over from one output time to the next.
    double t = t0, h = 1e-6;
    for (double target : out) {
      while (t < target) {
        // The last step is shortened so it lands exactly on the target.
        const bool last = t + h >= target;
        const double hh = last ? target - t : h;
        std::vector<double> y1 = y, y2 = y;
        // Step doubling: the end states of one full step and of two half steps are compared.
        bool ok = step(t, hh, y1) && step(t, hh / 2, y2) && step(t + hh / 2, hh / 2, y2);
        double err = 0.0;
        for (int i = 0; ok && i < n_; ++i) {
          const double sc = atol_ + rtol_ * std::max(std::fabs(y[i]), std::fabs(y2[i]));
          // For a fifth-order method, the two results differ by about 2^5 - 1 = 31 times the error
          // of the half steps. Each component is scaled by atol + rtol * magnitude, and the
          // largest is kept.
          err = std::max(err, std::fabs(y2[i] - y1[i]) / 31.0 / sc);
        }
        // A Newton failure counts as a huge error, so the step is retried.
        if (!ok) err = 1e10;
        // Factor 0.9 * err^(-1/6), clamped to [0.2, 4]; e.g. err = 0.5 gives 0.9 * 1.12 ≈ 1.01.
        const double factor =
            std::clamp(0.9 * std::pow(std::max(err, 1e-10), -1.0 / 6.0), 0.2, 4.0);
        if (err <= 1.0) {
          t = last ? target : t + hh;
          y = y2;
          // After a shortened landing step, h is only allowed to shrink, so that small step does
          // not set the next interval's step size.
          if (!last || factor < 1.0) h = hh * factor;
        } else {
          // A rejected step is cut to at most half its size.
          h = hh * std::min(factor, 0.5);
        }
      }
      res.push_back(y);
    }
    return res;
  }

 private:
  // One step of size H from T; false when Newton did not converge.
  bool step(double t, double h, std::vector<double>& y) const {
    const double s6 = std::sqrt(6.0);
    // Radau IIA nodes and coefficients; c[2] = 1, so the last stage is the step's end point.
    const double c[3] = {(4 - s6) / 10, (4 + s6) / 10, 1.0};
    const double A[3][3] = {{(88 - 7 * s6) / 360, (296 - 169 * s6) / 1800, (-2 + 3 * s6) / 225},
                            {(296 + 169 * s6) / 1800, (88 + 7 * s6) / 360, (-2 - 3 * s6) / 225},
                            {(16 - s6) / 36, (16 + s6) / 36, 1.0 / 9}};
    const int m = 3 * n_;
    // M is the 3n x 3n simplified Newton matrix I - h (A ⊗ J), with J evaluated once at the step's
    // start; Z holds the stage increments relative to y.
    std::vector<double> J(n_ * n_), M(m * m), Z(m, 0.0), F(m), yi(n_), G(m);
    jac_(t, y.data(), J.data());
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b)
        for (int i = 0; i < n_; ++i)
          for (int j = 0; j < n_; ++j)
            M[(a * n_ + i) * m + b * n_ + j] =
                (a == b && i == j ? 1.0 : 0.0) - h * A[a][b] * J[i * n_ + j];
    std::vector<int> piv(m);
    if (!lu(M, piv, m)) return false;
    // Each iteration evaluates f at the stages and forms G = -(Z - h A F), the residual of the
    // stage equations, which is then solved against M.
    for (int it = 0; it < 30; ++it) {
      for (int a = 0; a < 3; ++a) {
        for (int i = 0; i < n_; ++i) yi[i] = y[i] + Z[a * n_ + i];
        f_(nullptr, t + c[a] * h, yi.data(), &F[a * n_]);
      }
      double size = 0.0;
      for (int a = 0; a < 3; ++a)
        for (int i = 0; i < n_; ++i) {
          double s = Z[a * n_ + i];
          for (int b = 0; b < 3; ++b) s -= h * A[a][b] * F[b * n_ + i];
          G[a * n_ + i] = -s;
        }
      solve(M, piv, m, G);
      for (int k = 0; k < m; ++k) {
        Z[k] += G[k];
        // k % n_ maps a stage entry back to its component, for the scaling.
        const double sc = atol_ + rtol_ * std::fabs(y[k % n_]);
        if (!std::isfinite(Z[k])) return false;
        size = std::max(size, std::fabs(G[k]) / sc);
      }
      // Converged once the largest scaled correction is below 1e-3; the step then takes the last
      // stage, Z[2], as y's increment.
      if (size < 1e-3) {
        for (int i = 0; i < n_; ++i) y[i] += Z[2 * n_ + i];
        return true;
      }
    }
    return false;
  }
  // In-place LU with partial pivoting; a zero pivot means a singular matrix and makes the step
  // fail.
  static bool lu(std::vector<double>& M, std::vector<int>& piv, int m) {
    for (int k = 0; k < m; ++k) {
      int p = k;
      for (int i = k + 1; i < m; ++i)
        if (std::fabs(M[i * m + k]) > std::fabs(M[p * m + k])) p = i;
      if (M[p * m + k] == 0.0) return false;
      piv[k] = p;
      if (p != k)
        for (int j = 0; j < m; ++j) std::swap(M[k * m + j], M[p * m + j]);
      for (int i = k + 1; i < m; ++i) {
        M[i * m + k] /= M[k * m + k];
        for (int j = k + 1; j < m; ++j) M[i * m + j] -= M[i * m + k] * M[k * m + j];
      }
    }
    return true;
  }
  static void solve(const std::vector<double>& M, const std::vector<int>& piv, int m,
                    std::vector<double>& b) {
    // Applies the row swaps in factorization order with forward substitution on the unit lower
    // factor, then back substitution on the upper.
    for (int k = 0; k < m; ++k) {
      std::swap(b[k], b[piv[k]]);
      for (int i = k + 1; i < m; ++i) b[i] -= M[i * m + k] * b[k];
    }
    for (int k = m - 1; k >= 0; --k) {
      for (int j = k + 1; j < m; ++j) b[k] -= M[k * m + j] * b[j];
      b[k] /= M[k * m + k];
    }
  }

  int n_;
  Rhs f_;
  Jac jac_;
  double rtol_, atol_;
};

}  // namespace zv
