// Predator and prey (examples/predator_prey.MOD) as a user would write it by hand:
// plain double arithmetic, England's six stages, the same step control, recording
// grid and relative error norm as the engine. The yardstick of a whole `zorvek run`.
// Usage: native_predator_prey END RECORD OUT.csv
// Writes the recorded rows as `zorvek run` writes them, and the number of steps and
// the final state on standard output.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr double kBirth = 1.1, kGain = 0.25, kDeath = 0.4, kHunt = 0.4;
constexpr double kStart = 0.0, kMinStep = 0.001, kMaxStep = 0.1, kFirstStep = 0.05,
                 kErrorLimit = 0.001;

// The derivatives of prey and predator, the function `eaten` computed at the stage.
void derivatives(const double* y, double* dy) {
  const double eaten = kHunt * y[0] * y[1];
  dy[0] = kBirth * y[0] - eaten;
  dy[1] = kGain * eaten - kDeath * y[1];
}

// England's step of size H from Y into R; the relative error norm.
double england(double h, const double* y, double* r) {
  double k1[2], k2[2], k3[2], k4[2], k5[2], k6[2], t[2];
  derivatives(y, k1);
  for (int i = 0; i < 2; ++i) t[i] = y[i] + h / 2.0 * k1[i];
  derivatives(t, k2);
  for (int i = 0; i < 2; ++i) t[i] = y[i] + h / 4.0 * (k1[i] + k2[i]);
  derivatives(t, k3);
  for (int i = 0; i < 2; ++i) t[i] = y[i] - h * k2[i] + 2.0 * h * k3[i];
  derivatives(t, k4);
  for (int i = 0; i < 2; ++i) t[i] = y[i] + h / 27.0 * (7.0 * k1[i] + 10.0 * k2[i] + k4[i]);
  derivatives(t, k5);
  for (int i = 0; i < 2; ++i)
    t[i] = y[i] + h / 625.0 *
                      (28.0 * k1[i] - 125.0 * k2[i] + 546.0 * k3[i] + 54.0 * k4[i] - 378.0 * k5[i]);
  derivatives(t, k6);
  double sum = 0.0;
  for (int i = 0; i < 2; ++i) {
    const double e =
        h / 336.0 * (-42.0 * k1[i] - 224.0 * k3[i] - 21.0 * k4[i] + 162.0 * k5[i] + 125.0 * k6[i]);
    r[i] = y[i] + h / 6.0 * (k1[i] + 4.0 * k3[i] + k4[i]);
    const double q = r[i] != 0.0 ? e / r[i] : e;
    sum += q * q;
  }
  return std::sqrt(sum);
}

// Appends V in the shortest form that reads back the same.
void put(std::string& out, double v) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

void record(std::string& out, double time, const double* y, double ratio) {
  put(out, time);
  for (double v : {y[0], y[1], ratio}) {
    out += ',';
    put(out, v);
  }
  out += '\n';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: native_predator_prey END RECORD OUT.csv\n");
    return 2;
  }
  using LD = long double;
  const double end = std::atof(argv[1]), grid = std::atof(argv[2]);
  std::string out = "time,prey,pred,ratio\n";
  double y[2] = {10.0, 10.0}, next[2];
  // The time is kept in extended precision, as the engine keeps it, so that both
  // land on the grid points with the same steps.
  LD time = kStart;
  double step = kFirstStep;
  long steps = 0, rejected = 0;
  auto cell = [grid](LD t) {
    const double q = grid < 1.0 ? static_cast<double>(t * static_cast<LD>(1.0 / grid))
                                : static_cast<double>(t / grid);
    return static_cast<std::int64_t>(std::floor(q));
  };
  double ratio = y[1] / y[0];
  record(out, static_cast<double>(time), y, ratio);
  std::int64_t recorded = cell(time);
  while (time < end) {
    double taken = 0.0, err = 0.0;
    LD land = 0.0L;
    for (;;) {
      taken = step;
      // A step ends on the last grid point it reaches, and never past the end.
      land = time + step;
      if (cell(time) < cell(land)) land = cell(land) * static_cast<LD>(grid);
      if (land > end) land = end;
      step = static_cast<double>(land - time);
      err = england(step, y, next);
      if (err < kErrorLimit) break;
      const LD x = 0.9L * step;
      if (x < kMinStep) break;
      step = static_cast<double>(x);
      ++rejected;
    }
    // The substitution `ratio` is taken from the state the step started from.
    ratio = y[1] / y[0];
    time = land;
    y[0] = next[0], y[1] = next[1];
    ++steps;
    step = taken;
    if (err < kErrorLimit / 2.0) step = std::fmin(static_cast<double>(1.111L * step), kMaxStep);
    if (cell(time) > recorded) {
      recorded = cell(time);
      record(out, static_cast<double>(time), y, ratio);
    }
  }
  std::FILE* f = std::fopen(argv[3], "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "native_predator_prey: cannot write %s\n", argv[3]);
    return 1;
  }
  std::printf("steps %ld rejected %ld prey %.17g pred %.17g\n", steps, rejected, y[0], y[1]);
  return 0;
}
