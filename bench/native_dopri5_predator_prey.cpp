// Predator and prey (examples/predator_prey.MOD) integrated by Dormand-Prince 5(4)
// as a user would write it by hand: plain double arithmetic, first-same-as-last,
// a PI step controller, the mixed relative and absolute tolerance, and the
// recording points interpolated on the dense output. The yardstick of a whole
// `zorvek run --method dopri5`.
// Usage: native_dopri5_predator_prey END RECORD RTOL ATOL OUT.csv
// Writes the recorded rows as `zorvek run` writes them, and the number of steps and
// the final state on standard output.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr double kBirth = 1.1, kGain = 0.25, kDeath = 0.4, kHunt = 0.4;
constexpr double kMinStep = 0.001, kMaxStep = 0.1, kFirstStep = 0.05;

// Fills dy with the two rates from y, prey in y[0] and predator in y[1]. For example, y = {10, 10}
// gives eaten = 40, so dy = {11 - 40, 10 - 4} = {-29, 6}.
void derivatives(const double* y, double* dy) {
  const double eaten = kHunt * y[0] * y[1];
  dy[0] = kBirth * y[0] - eaten;
  dy[1] = kGain * eaten - kDeath * y[1];
}

// Dormand and Prince's coefficients.
constexpr double a21 = 1.0 / 5.0;
constexpr double a31 = 3.0 / 40.0, a32 = 9.0 / 40.0;
constexpr double a41 = 44.0 / 45.0, a42 = -56.0 / 15.0, a43 = 32.0 / 9.0;
constexpr double a51 = 19372.0 / 6561.0, a52 = -25360.0 / 2187.0, a53 = 64448.0 / 6561.0,
                 a54 = -212.0 / 729.0;
constexpr double a61 = 9017.0 / 3168.0, a62 = -355.0 / 33.0, a63 = 46732.0 / 5247.0,
                 a64 = 49.0 / 176.0, a65 = -5103.0 / 18656.0;
constexpr double b1 = 35.0 / 384.0, b3 = 500.0 / 1113.0, b4 = 125.0 / 192.0, b5 = -2187.0 / 6784.0,
                 b6 = 11.0 / 84.0;
constexpr double e1 = 71.0 / 57600.0, e3 = -71.0 / 16695.0, e4 = 71.0 / 1920.0,
                 e5 = -17253.0 / 339200.0, e6 = 22.0 / 525.0, e7 = -1.0 / 40.0;
constexpr double d1 = -12715105075.0 / 11282082432.0, d3 = 87487479700.0 / 32700410799.0,
                 d4 = -10690763975.0 / 1880347072.0, d5 = 701980252875.0 / 199316789632.0,
                 d6 = -1453857185.0 / 822651844.0, d7 = 69997945.0 / 29380423.0;

void put(std::string& out, double v) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

void record(std::string& out, double time, const double* y) {
  put(out, time);
  for (double v : {y[0], y[1], y[1] / y[0]}) {
    out += ',';
    put(out, v);
  }
  out += '\n';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: native_dopri5_predator_prey END RECORD RTOL ATOL OUT.csv\n");
    return 2;
  }
  using LD = long double;
  const double end = std::atof(argv[1]), grid = std::atof(argv[2]);
  const double rtol = std::atof(argv[3]), atol = std::atof(argv[4]);
  std::string out = "time,prey,pred,ratio\n";
  double y[2] = {10.0, 10.0};
  double k1[2], k2[2], k3[2], k4[2], k5[2], k6[2], k7[2], t[2], y1[2], r[5][2];
  LD time = 0.0L;
  // err_old starts at 1e-4, the same floor that each accepted step sets, so the first PI factor
  // has a defined previous error.
  double h = kFirstStep, err_old = 1e-4;
  bool rejected_last = false;
  // These are the PI controller's exponents: alpha = 0.2 - 0.0075 = 0.1925 acts on the current
  // error norm, and beta = 0.01 on the last accepted one.
  const double alpha = 1.0 / 5.0 - 0.75 * 0.01, beta = 0.01;
  long steps = 0, rejected = 0;
  // Row n is recorded at time n*grid. Row 0 is written just below, before any step.
  std::int64_t next_row = 1;
  record(out, 0.0, y);
  // k1 is evaluated only once. Each accepted step then reuses its k7 as the next k1, so a step
  // costs six new evaluations.
  derivatives(y, k1);
  while (time < end) {
    for (;;) {
      // A rejected trial comes back here with a smaller h, again clamped into [kMinStep,
      // kMaxStep].
      double step = std::max(std::min(h, kMaxStep), kMinStep);
      LD land = time + step;
      // A step that would land past end, or within 1e-6 of a step short of it, is cut to land
      // exactly on end. For example, time 19.98 with step 0.05 against end 20 becomes a step of
      // 0.02.
      if (land >= end - 1e-6L * step) land = end, step = static_cast<double>(end - time);
      for (int i = 0; i < 2; ++i) t[i] = y[i] + step * (a21 * k1[i]);
      derivatives(t, k2);
      for (int i = 0; i < 2; ++i) t[i] = y[i] + step * (a31 * k1[i] + a32 * k2[i]);
      derivatives(t, k3);
      for (int i = 0; i < 2; ++i) t[i] = y[i] + step * (a41 * k1[i] + a42 * k2[i] + a43 * k3[i]);
      derivatives(t, k4);
      for (int i = 0; i < 2; ++i)
        t[i] = y[i] + step * (a51 * k1[i] + a52 * k2[i] + a53 * k3[i] + a54 * k4[i]);
      derivatives(t, k5);
      for (int i = 0; i < 2; ++i)
        t[i] = y[i] + step * (a61 * k1[i] + a62 * k2[i] + a63 * k3[i] + a64 * k4[i] + a65 * k5[i]);
      derivatives(t, k6);
      for (int i = 0; i < 2; ++i)
        y1[i] = y[i] + step * (b1 * k1[i] + b3 * k3[i] + b4 * k4[i] + b5 * k5[i] + b6 * k6[i]);
      derivatives(y1, k7);
      double sum = 0.0;
      for (int i = 0; i < 2; ++i) {
        const double e =
            step * (e1 * k1[i] + e3 * k3[i] + e4 * k4[i] + e5 * k5[i] + e6 * k6[i] + e7 * k7[i]);
        // Each component's error is scaled by atol plus rtol times the larger magnitude of its old
        // and new value. norm is the root mean square over both components.
        const double q = e / (atol + rtol * std::max(std::fabs(y[i]), std::fabs(y1[i])));
        sum += q * q;
      }
      const double norm = std::sqrt(sum / 2.0);
      const double fac11 = std::pow(norm, alpha);
      // A norm above 1 rejects the step unless it already sits at kMinStep. For norm 2, fac11 is
      // about 1.143, so h = step / 1.27.
      if (norm > 1.0 && step > kMinStep) {
        h = step / std::min(5.0, fac11 / 0.9);
        rejected_last = true;
        ++rejected;
        continue;
      }
      // fac is kept in [0.1, 5], so the step grows at most tenfold and shrinks at most fivefold.
      // Right after a rejection it may not grow.
      double fac = std::max(0.1, std::min(5.0, fac11 / std::pow(err_old, beta) / 0.9));
      double next = step / fac;
      if (rejected_last) next = std::min(next, step);
      err_old = std::max(norm, 1e-4);
      rejected_last = false;
      // When the step was cut to land on end, h keeps the larger of its previous value and next.
      h = land == end ? std::max(h, next) : next;
      // The dense output's coefficients, then the recording points inside the step.
      for (int i = 0; i < 2; ++i) {
        const double diff = y1[i] - y[i], bspl = step * k1[i] - diff;
        r[0][i] = y[i], r[1][i] = diff, r[2][i] = bspl, r[3][i] = diff - step * k7[i] - bspl;
        r[4][i] =
            step * (d1 * k1[i] + d3 * k3[i] + d4 * k4[i] + d5 * k5[i] + d6 * k6[i] + d7 * k7[i]);
      }
      // Rows strictly inside the step, and not past end, are interpolated here. A row exactly at
      // land is written from the accepted state below.
      for (; next_row * grid < land && next_row * grid <= end; ++next_row) {
        // theta is the row's fraction of the step. For example, time 0.45, step 0.1 and row time
        // 0.5 give theta = 0.5.
        const double theta = static_cast<double>((next_row * grid - time) / step), th1 = 1 - theta;
        double yg[2];
        for (int i = 0; i < 2; ++i)
          yg[i] = r[0][i] + theta * (r[1][i] + th1 * (r[2][i] + theta * (r[3][i] + th1 * r[4][i])));
        record(out, static_cast<double>(next_row * grid), yg);
      }
      time = land;
      y[0] = y1[0], y[1] = y1[1];
      k1[0] = k7[0], k1[1] = k7[1];
      ++steps;
      if (next_row * grid == land) record(out, static_cast<double>(land), y), ++next_row;
      break;
    }
  }
  // The rows are kept in memory and written in one fwrite after the run. Any failure to open,
  // write or close the file exits with 1.
  std::FILE* f = std::fopen(argv[5], "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "native_dopri5_predator_prey: cannot write %s\n", argv[5]);
    return 1;
  }
  std::printf("steps %ld rejected %ld prey %.17g pred %.17g\n", steps, rejected, y[0], y[1]);
  return 0;
}
