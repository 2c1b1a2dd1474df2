// The three benchmark models written by hand in C++ and integrated the way the
// engine integrates: England's six stages in extended intermediate arithmetic, the
// relative error norm, the cut at the recording grid and the step attempt rules.
// Both therefore take the same steps, and the time of this code is the floor the
// engine's time is measured against. Shared by the engine benchmark and the test
// that checks the agreement.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zv::native {

using LD = long double;

// The formula arithmetic of the engine without its range guards: products, sums
// and differences formed in extended precision and rounded to double. Quotients,
// square roots and sines are plain double operations there too.
inline double mul(double a, double b) { return static_cast<double>(static_cast<LD>(a) * b); }
inline double add(double a, double b) { return static_cast<double>(static_cast<LD>(a) + b); }
inline double sub(double a, double b) { return static_cast<double>(static_cast<LD>(a) - b); }

// The simulation options of a run.
struct Options {
  double tstart = 0.0, tend = 0.0, tstep = 0.0, minstep = 0.0, maxstep = 0.0, step = 0.0,
         errlimit = 0.0;
  // The classic rules: functions and substitutions held through the step, and a
  // last step that may end past the end time.
  bool classic = false;
};

// Where a model gets its start values and parameters from: the value of a name.
using ValueOf = double (*)(const void* source, std::string_view name);

// ---- The Lorenz system ------------------------------------------------------------
//   x. = s*(y-x)   y. = x*(r-z)-y   z. = x*y-b*z
struct Lorenz {
  static constexpr int kStates = 3;
  static constexpr const char* kStateNames[kStates] = {"x", "y", "z"};
  static constexpr int kRecorded = 3;  // x, y, z

  double s = 0, r = 0, b = 0;
  double y0[kStates] = {};

  void load(ValueOf value, const void* src) {
    s = value(src, "s"), r = value(src, "r"), b = value(src, "b");
    for (int i = 0; i < kStates; ++i) y0[i] = value(src, kStateNames[i]);
  }
  void start(LD, const double*) {}
  void substitutions(LD, const double*) {}
  void derivatives(LD, const double* y, double* dy) const {
    const double x = y[0], yy = y[1], z = y[2];
    dy[0] = mul(s, sub(yy, x));
    dy[1] = sub(mul(x, sub(r, z)), yy);
    dy[2] = sub(mul(x, yy), mul(b, z));
  }
  void functions(LD, const double*) {}
  void recorded(const double* y, double* out) const { out[0] = y[0], out[1] = y[1], out[2] = y[2]; }
};

// ---- Predator and prey --------------------------------------------------------------
//   prey. = growth-eaten                growth = r*season*prey*(1-prey/k)
//   pred. = gain*eaten-death*pred       eaten = a*prey*pred/(1+a*h*prey)
//   season: = 1+amp*sin(w*acttime)
// Functions are computed after each accepted step, the substitution for the end
// time of every attempt; each stage computes both again from its own time and
// vector (the classic rule holds them through the step).
struct PredatorPrey {
  static constexpr int kStates = 2;
  static constexpr const char* kStateNames[kStates] = {"prey", "pred"};
  static constexpr int kRecorded = 3;  // prey, pred, eaten

  double r = 0, k = 0, a = 0, h = 0, gain = 0, death = 0, amp = 0, w = 0;
  double y0[kStates] = {};
  double growth = 0, eaten = 0, season = 0;

  void load(ValueOf value, const void* src) {
    r = value(src, "r"), k = value(src, "k"), a = value(src, "a"), h = value(src, "h");
    gain = value(src, "gain"), death = value(src, "death");
    amp = value(src, "amp"), w = value(src, "w");
    for (int i = 0; i < kStates; ++i) y0[i] = value(src, kStateNames[i]);
  }
  void start(LD t, const double* y) {
    substitutions(t, y);
    functions(t, y);
  }
  void substitutions(LD t, const double*) {
    season = add(1.0, mul(amp, std::sin(mul(w, static_cast<double>(t)))));
  }
  void derivatives(LD, const double* y, double* dy) const {
    dy[0] = sub(growth, eaten);
    dy[1] = sub(mul(gain, eaten), mul(death, y[1]));
  }
  void functions(LD, const double* y) {
    const double prey = y[0], pred = y[1];
    growth = mul(mul(mul(r, season), prey), sub(1.0, prey / k));
    eaten = mul(mul(a, prey), pred) / add(1.0, mul(mul(a, h), prey));
  }
  void recorded(const double* y, double* out) const {
    out[0] = y[0], out[1] = y[1], out[2] = eaten;
  }
};

// ---- A ring of fourteen van der Pol oscillators ---------------------------------------
//   xi. = vi
//   vi. = mu*(1-xi*xi)*vi-xi+c*(x(i-1)-2*xi+x(i+1))+g*(mx-xi)   (+drv for i = 1)
//   mx = (x1+...+x14)/14   mv = (v1+...+v14)/14
//   amp = sqrt(mx*mx+mv*mv)   drv = f*amp*sin(w*acttime)
// 28 differential equations and 4 functions: 32 equations, the most a model holds.
// States are kept as the model sorts them: x1, v1, x2, v2, ...
struct Ring {
  static constexpr int kN = 14;
  static constexpr int kStates = 2 * kN;
  static constexpr const char* kStateNames[kStates] = {
      "x1", "v1", "x2", "v2", "x3",  "v3",  "x4",  "v4",  "x5",  "v5",  "x6",  "v6",  "x7",  "v7",
      "x8", "v8", "x9", "v9", "x10", "v10", "x11", "v11", "x12", "v12", "x13", "v13", "x14", "v14"};
  static constexpr int kRecorded = 4;  // x1, x8, mx, amp

  double mu = 0, c = 0, g = 0, f = 0, w = 0;
  double y0[kStates] = {};
  double mx = 0, mv = 0, amp = 0, drv = 0;

  void load(ValueOf value, const void* src) {
    mu = value(src, "mu"), c = value(src, "c"), g = value(src, "g");
    f = value(src, "f"), w = value(src, "w");
    for (int i = 0; i < kStates; ++i) y0[i] = value(src, kStateNames[i]);
  }
  void start(LD t, const double* y) { functions(t, y); }
  void substitutions(LD, const double*) {}
  void derivatives(LD, const double* y, double* dy) const {
    for (int i = 0; i < kN; ++i) {
      const double x = y[2 * i], v = y[2 * i + 1];
      const double xl = y[i == 0 ? kStates - 2 : 2 * i - 2];
      const double xr = y[i == kN - 1 ? 0 : 2 * i + 2];
      dy[2 * i] = v;
      const double damped = sub(mul(mul(mu, sub(1.0, mul(x, x))), v), x);
      const double coupled = mul(c, add(sub(xl, mul(2.0, x)), xr));
      double dv = add(add(damped, coupled), mul(g, sub(mx, x)));
      if (i == 0) dv = add(dv, drv);
      dy[2 * i + 1] = dv;
    }
  }
  void functions(LD t, const double* y) {
    double sx = y[0], sv = y[1];
    for (int i = 1; i < kN; ++i) sx = add(sx, y[2 * i]), sv = add(sv, y[2 * i + 1]);
    mx = sx / 14.0;
    mv = sv / 14.0;
    amp = std::sqrt(add(mul(mx, mx), mul(mv, mv)));
    drv = mul(mul(f, amp), std::sin(mul(w, static_cast<double>(t))));
  }
  void recorded(const double* y, double* out) const {
    out[0] = y[0], out[1] = y[14], out[2] = mx, out[3] = amp;
  }
};

// ---- The integration --------------------------------------------------------------------

// One run of model M from its start values to the end time, recording on the grid.
template <class M>
class Run {
 public:
  static constexpr int N = M::kStates;

  Run(const M& model, const Options& o) : m_(model), o_(o) {
    recorded_.reserve(static_cast<std::size_t>((o.tend - o.tstart) / o.tstep + 3) * M::kRecorded);
  }

  // Runs to the end time; false when a step of 0 stopped it.
  bool run() {
    LD time = o_.tstart;
    double step = o_.step;
    for (int i = 0; i < N; ++i) y_[i] = m_.y0[i];
    m_.start(time, y_);
    record();
    std::int32_t oldt = floor32(static_cast<double>(time / o_.tstep));
    while (time < o_.tend) {
      if (!advance(time, step)) return false;
      ++steps_;
      const std::int32_t newt = floor32(static_cast<double>(time / o_.tstep));
      if (newt > oldt) {
        oldt = newt;
        record();
      }
    }
    return true;
  }

  const double* state() const { return y_; }
  const M& model() const { return m_; }
  long steps() const { return steps_; }
  long attempts() const { return attempts_; }
  const std::vector<double>& recorded() const { return recorded_; }

 private:
  struct Coeffs {
    double h, hhalbe, hviertel, hdiv6, hdiv336, hdiv27, hdiv625;
    explicit Coeffs(double H)
        : h(H),
          hhalbe(H / 2.0),
          hviertel(H / 4.0),
          hdiv6(H / 6.0),
          hdiv336(H / 336.0),
          hdiv27(H / 27.0),
          hdiv625(H / 625.0) {}
  };

  static std::int32_t floor32(double d) { return static_cast<std::int32_t>(std::floor(d)); }

  // The floor of T / TSTEP, by the reciprocal below 1.
  std::int32_t grid_index(LD t) const {
    const double q = o_.tstep < 1.0 ? static_cast<double>(t * static_cast<LD>(1.0 / o_.tstep))
                                    : static_cast<double>(t / o_.tstep);
    return floor32(q);
  }

  // One accepted step: attempts until the error limit or the minimal step is met,
  // then the functions of the new state, the time and the next step.
  bool advance(LD& time, double& step) {
    double stepsave = 0.0, err = 0.0;
    LD end = 0.0L;
    double neu[N];
    bool rejected = false;
    do {
      stepsave = step;
      bool landed = false;
      LD land = 0.0L;
      const std::int32_t b = grid_index(time + step);
      if (grid_index(time) < b) {
        land = b * static_cast<LD>(o_.tstep);
        step = static_cast<double>(land - time);
        landed = !o_.classic;
      }
      if (!o_.classic && time + step > static_cast<LD>(o_.tend)) {
        land = o_.tend;
        step = static_cast<double>(land - time);
        landed = true;
      }
      if (step == 0.0) return false;
      end = landed ? land : time + step;
      m_.substitutions(end, y_);
      rejected = false;
      ++attempts_;
      err = england(Coeffs(step), time, neu);
      if (!(std::fabs(err) < o_.errlimit)) {
        const LD x = 0.9L * step;
        if (x < o_.minstep) {
          step = o_.minstep;
        } else {
          step = static_cast<double>(x);
          rejected = true;
        }
      }
    } while (rejected);
    m_.functions(end, neu);
    time = end;
    if (step != stepsave) step = stepsave;
    if (std::fabs(err) < o_.errlimit / 2.0) {
      const double grown = static_cast<double>(1.111L * step);
      step = grown < o_.maxstep ? grown : o_.maxstep;
    }
    for (int i = 0; i < N; ++i) y_[i] = neu[i];
    return true;
  }

  // The derivatives at time T and state V: with the functions and substitutions of
  // that stage, or with those of the step's start under the classic rule.
  void stage(LD T, const double* v, double* k) const {
    if (o_.classic) return m_.derivatives(T, v, k);
    M s = m_;
    s.substitutions(T, v);
    s.functions(T, v);
    s.derivatives(T, v, k);
  }

  // England's step from y_ at TI into R; the relative error norm.
  double england(const Coeffs& C, LD TI, double* R) const {
    double k1[N], k2[N], k3[N], k4[N], k5[N], k6[N], t[N];
    const double* y = y_;
    const LD h = C.h;
    stage(TI, y, k1);
    for (int i = 0; i < N; ++i)
      t[i] = static_cast<double>(y[i] + static_cast<LD>(C.hhalbe) * k1[i]);
    stage(TI + C.hhalbe, t, k2);
    for (int i = 0; i < N; ++i)
      t[i] = static_cast<double>(y[i] +
                                 static_cast<LD>(C.hviertel) * (static_cast<LD>(k1[i]) + k2[i]));
    stage(TI + C.hhalbe, t, k3);
    for (int i = 0; i < N; ++i) t[i] = static_cast<double>(y[i] - h * k2[i] + 2.0L * h * k3[i]);
    stage(TI + h, t, k4);
    for (int i = 0; i < N; ++i)
      t[i] = static_cast<double>(y[i] + static_cast<LD>(C.hdiv27) *
                                            (7.0L * k1[i] + 10.0L * k2[i] + k4[i]));
    stage(static_cast<LD>(2.0 / 3.0) * h + TI, t, k5);
    for (int i = 0; i < N; ++i)
      t[i] = static_cast<double>(y[i] + static_cast<LD>(C.hdiv625) *
                                            (28.0L * k1[i] - 125.0L * k2[i] + 546.0L * k3[i] +
                                             54.0L * k4[i] - 378.0L * k5[i]));
    stage(static_cast<LD>(0.2) * h + TI, t, k6);
    LD sum = 0.0L;
    for (int i = 0; i < N; ++i) {
      const double e = static_cast<double>(
          static_cast<LD>(C.hdiv336) *
          (-42.0L * k1[i] - 224.0L * k3[i] - 21.0L * k4[i] + 162.0L * k5[i] + 125.0L * k6[i]));
      R[i] = static_cast<double>(y[i] + static_cast<LD>(C.hdiv6) *
                                            (static_cast<LD>(k1[i]) + 4.0L * k3[i] + k4[i]));
      const LD q = R[i] != 0.0 ? e / R[i] : e;
      sum += q * q;
    }
    return static_cast<double>(std::sqrt(sum));
  }

  void record() {
    double out[M::kRecorded];
    m_.recorded(y_, out);
    recorded_.insert(recorded_.end(), out, out + M::kRecorded);
  }

  M m_;
  Options o_;
  double y_[N] = {};
  long steps_ = 0;
  long attempts_ = 0;
  std::vector<double> recorded_;
};

}  // namespace zv::native
