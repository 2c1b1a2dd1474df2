#include "commands/batch_run.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <random>
#include <set>

#include "base/numbers.h"
#include "base/text_encoding.h"
#include "charts/chart_store.h"
#include "commands/batch_session.h"
#include "commands/model_commands.h"
#include "commands/run_commands.h"
#include "commands/run_options.h"
#include "commands/run_pool.h"
#include "model/model_builder.h"
#include "model/stack_reader.h"
#include "session/random_values.h"

namespace zv {
namespace {

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

// Writes all of TEXT to FD; false on a short write.
bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A batch session: switches of S, the model of MODEL loaded, S applied. The fault
// text, or empty when the model is ready; a message of a model that was still
// loaded (a damaged window line) goes to NOTE.
std::string prepare(ZVDATA& zv, const ModelText& model, const RunSettings& s, std::string& note,
                    MSGCODE& code) {
  const LoadOutcome lo = open_batch_session(zv, s, model.ok() ? model.path() : "");
  std::string text;
  if (lo.code != ERROK)
    text = message_terminal_text(zv, lo.code, lo.addinfo.view(), lo.level) + "\n";
  if (!lo.loaded || zv.GNOSIMUL) {
    code = lo.code != ERROK ? lo.code : ERRMODLOAD;
    return text.empty() ? "zorvek " + s.command + ": refused\n" : text;
  }
  note = text;
  const RunSettingsFault f = apply_run_settings(zv, s);
  code = f.code;
  return f.code == ERROK ? std::string() : run_settings_fault_text(zv, s, f);
}

// Gives variable IDX the number V as --set would, keeping V exactly.
MSGCODE set_number(ZVDATA& zv, std::int16_t idx, double v) {
  const StartValueOutcome r = set_start_value(zv, zv.ACTMOD, idx, shortest_text(v));
  if (r.code != ERROK) return r.code;
  zv.ACTMOD.VDESCR[idx].VSTART.DIG = v;
  zv.ACTMOD.SVECTOR[idx] = v;
  zv.ACTMOD.MYVEC[idx] = v;
  return ERROK;
}

// Checks a name of --vary or --sample (FLAG) in the probe session and gives it
// FIRST, as each run will give it a value; the message or empty. A name given
// before (its variable in USED) is refused: the later value would silently win.
std::string check_name(ZVDATA& zv, const RunSettings& s, const std::string& flag,
                       const std::string& name, double first, std::set<std::int16_t>& used,
                       std::int16_t& idx) {
  const std::string prefix = "zorvek " + s.command + ": " + flag + " " + name + ": ";
  if (!LOOKVAR(zv.ACTMOD, utf8_to_latin1(name), idx)) {
    RunSettingsFault f{flag + " " + name, IFVARNOTFOUND, utf8_to_latin1(name)};
    f.unknown_name = true;
    return run_settings_fault_text(zv, s, f);
  }
  if (!used.insert(idx).second)
    return prefix + name + " is given twice; each name is varied or drawn once\n";
  if (const MSGCODE code = set_number(zv, idx, first); code != ERROK)
    return prefix + message_terminal_text(zv, code, "", SEVERE) + "\n";
  return {};
}

// Reads the random value of a --sample into D; the message or empty.
std::string read_sample(ZVDATA& zv, const RunSettings& s, const SweepSample& x, RANDDESCR& d) {
  const std::string prefix = "zorvek " + s.command + ": --sample " + x.name + "=" + x.text + ": ";
  RANDDESCRPTR p = nullptr;
  MSGCODE err = ERROK;
  if (!STRRAND(zv.HEAP, utf8_to_latin1(x.text), p, err))
    return prefix + "is not a random value N(mean,sd), R(low,high) or E(rate,0)\n";
  if (p) d = *p;
  PUTRANDPTR(zv.HEAP, p);
  if (err != ERROK) return prefix + message_terminal_text(zv, err, "", SEVERE) + "\n";
  d.RDONE = false;
  return {};
}

// The product of the axis sizes and the samples; false when it passes kMaxSweepRuns.
bool count_runs(SweepPlan& p) {
  p.points = 1;
  for (const SweepAxis& a : p.axes)
    if (__builtin_mul_overflow(p.points, a.size(), &p.points)) return false;
  std::int64_t runs = 0;
  return !__builtin_mul_overflow(p.points, p.samples, &runs) && runs <= kMaxSweepRuns;
}

// The values of --sample for one run, from their own stream seeded with SEED (the
// session's generator is left where it was).
void draw_values(ZVDATA& zv, const SweepPlan& plan, std::uint64_t seed, std::vector<double>& out) {
  const RandomEngine held = zv.RANDGEN;
  seed_random(zv, seed);
  for (const RANDDESCR& d : plan.draws) out.push_back(DISPATCHRANDOM(zv, &d));
  zv.RANDGEN = held;
}

// A session's host that stops its run between two steps once HALT is set, as the
// Halt command stops a run in the desktop program.
class HaltingHost : public Host {
 public:
  HaltingHost(ZVDATA& zv, const std::atomic<bool>& halt) : zv_(zv), halt_(halt) {}
  void pump_messages() override {
    if (halt_.load(std::memory_order_relaxed) && zv_.SIMMODE == RUNNING) zv_.SIMMODE = USERSTOP;
  }

 private:
  ZVDATA& zv_;
  const std::atomic<bool>& halt_;
};

// The values of the model's parameter loop, summed up as the Start command does.
std::vector<double> loop_values(const LOOPDESCR& loop, bool classic, std::int64_t max_runs,
                                bool& cut) {
  std::vector<double> v;
  DIGDOUBLE act = loop.LSTART;
  cut = false;
  while (loop_takes(loop, classic, act.DIG)) {
    if (max_runs > 0 && static_cast<std::int64_t>(v.size()) >= max_runs) {
      cut = true;
      break;
    }
    v.push_back(act.DIG);
    act.DIG = act.DIG + loop.LSTEP.DIG;
  }
  return v;
}

// The recorded variables of the active model in index order.
std::vector<std::int16_t> recorded_vars(const MODDESCR& m) {
  std::vector<std::int16_t> r;
  for (std::int16_t i = 0; i < m.NOFVAR; ++i)
    if (m.VDESCR[i].REC) r.push_back(i);
  return r;
}

// The column of a chart: its name without the run count (":0").
int chart_column(const TABTYPE& t, const SweepPlan& plan) {
  std::string name = t.NAME.str();
  if (const std::size_t colon = name.rfind(':'); colon != std::string::npos) name.resize(colon);
  const std::string utf8 = latin1_to_utf8(name);
  for (std::size_t i = 0; i < plan.recorded.size(); ++i)
    if (plan.recorded[i] == utf8) return static_cast<int>(i);
  return -1;
}

// Appends the rows of one recording (the charts sharing TIMES) to OUT.
void take_recording(const TABTYPE* first, const RunTimes* times, const SweepPlan& plan,
                    RunSeries& out) {
  BlockCursor tc = BlockCursor::times(*first);
  for (double t = 0; tc.next(t);) out.time.push_back(t);
  for (const TABTYPE* t = first; t && t->times == times; t = t->NEXT) {
    const int col = chart_column(*t, plan);
    if (col < 0) continue;
    std::vector<double>& v = out.values[static_cast<std::size_t>(col)];
    BlockCursor vc = BlockCursor::values(*t);
    for (double x = 0; vc.next(x);) v.push_back(x);
    // A recording without times still gets rows, one per value.
    while (out.time.size() < v.size()) out.time.push_back(kMissing);
  }
  for (std::vector<double>& v : out.values) v.resize(std::max(v.size(), out.time.size()), kMissing);
}

// Every recording of the session, in the order they were made.
void collect_series(const ZVDATA& zv, const SweepPlan& plan, RunSeries& out) {
  out.values.assign(plan.recorded.size(), {});
  for (const TABTYPE* t = zv.CHARTS.TABANKER; t;) {
    const RunTimes* times = t->times;
    take_recording(t, times, plan, out);
    while (t && t->times == times) t = t->NEXT;
  }
}

// The end message without its duration, which differs from run to run.
std::string error_text(ZVDATA& zv, const RunReport& r) {
  std::string add(r.addinfo.view());
  if (const std::size_t cut = add.find("\r\r"); cut != std::string::npos) add.resize(cut);
  return message_terminal_text(zv, r.code, add, r.level);
}

RunSeries run_in_session(ZVDATA& zv, const ModelText& model, const SweepRequest& req,
                         const SweepPlan& plan, std::int64_t run) {
  RunSeries out;
  out.run = run;
  out.point = plan.point(run);
  out.point.resize(plan.axes.size());
  RunSettings s = req.settings;
  if (s.seed) s.seed = run_seed(*s.seed, run);
  std::string note;
  MSGCODE code = ERROK;
  if (const std::string fault = prepare(zv, model, s, note, code); !fault.empty()) {
    out.error = code;
    out.message = fault.substr(0, fault.find_last_not_of('\n') + 1);
    return out;
  }
  const std::uint64_t seed = req.settings.seed ? *req.settings.seed : plan.draw_seed;
  draw_values(zv, plan, draw_seed(seed, run), out.point);
  const std::size_t loop = plan.loop_axis ? plan.axes.size() - 1 : out.point.size();
  for (std::size_t a = 0; a < out.point.size(); ++a) {
    if (a == loop) continue;
    if (const MSGCODE code = set_number(zv, plan.point_vars[a], out.point[a]); code != ERROK) {
      out.error = code;
      out.message = message_terminal_text(zv, code, "", SEVERE);
      return out;
    }
  }
  if (plan.loop_axis) {
    // One value of the loop, given as the Start command gives it to each run.
    zv.LDESCR.ON = false;
    zv.ACTMOD.SVECTOR[plan.point_vars[loop]] = out.point[loop];
  }
  const RunReport r = run_start_command(zv, RunLimits{req.settings.max_runs});
  if (r.err != ERROK) {
    out.error = r.err;
    out.message = error_text(zv, r);
  }
  out.stopped = r.limit_reached;
  out.stats = zv.GSTATS;
  collect_series(zv, plan, out);
  return out;
}

}  // namespace

ModelText::ModelText(std::string_view text) {
  fd_ = ::memfd_create("zorvek-model", MFD_CLOEXEC);
  if (fd_ >= 0 && !write_all(fd_, text)) {
    ::close(fd_);
    fd_ = -1;
  }
  if (fd_ >= 0) path_ = "/proc/self/fd/" + std::to_string(fd_);
}

ModelText::~ModelText() {
  if (fd_ >= 0) ::close(fd_);
}

std::int64_t SweepAxis::size() const {
  return values.empty() ? count : static_cast<std::int64_t>(values.size());
}

double SweepAxis::value(std::int64_t k) const {
  if (!values.empty()) return values[static_cast<std::size_t>(k)];
  if (count == 1 || k == 0) return from;
  if (k == count - 1) return to;
  return from + (to - from) * static_cast<double>(k) / static_cast<double>(count - 1);
}

SweepAxis evenly_spaced(std::string name, double from, double to, std::int64_t count) {
  SweepAxis a;
  a.name = std::move(name);
  a.from = from;
  a.to = to;
  a.count = count;
  return a;
}

std::vector<double> SweepPlan::point(std::int64_t run) const {
  std::vector<double> p(axes.size() + draws.size(), kMissing);
  std::int64_t rest = (run - 1) / samples;
  for (std::size_t a = axes.size(); a-- > 0;) {
    const std::int64_t n = axes[a].size();
    p[a] = axes[a].value(rest % n);
    rest /= n;
  }
  return p;
}

PlanOutcome plan_sweep(const ModelText& model, const SweepRequest& req) {
  PlanOutcome out;
  ZVDATA zv;
  const auto refuse = [&out](std::string message) {
    out.status = 2;
    if (out.code == ERROK) out.code = ERRMODLOAD;
    out.message = std::move(message);
    return out;
  };
  if (!model.ok()) return refuse("zorvek " + req.settings.command + ": no memory for the model\n");
  if (std::string fault = prepare(zv, model, req.settings, out.note, out.code); !fault.empty())
    return refuse(fault);
  SweepPlan& p = out.plan;
  std::set<std::int16_t> used;
  for (const SweepAxis& a : req.vary) {
    std::int16_t idx = 0;
    if (a.size() < 1)
      return refuse("zorvek " + req.settings.command + ": --vary " + a.name + ": no values\n");
    if (std::string fault = check_name(zv, req.settings, "--vary", a.name, a.value(0), used, idx);
        !fault.empty()) {
      out.code = IFVARNOTFOUND;
      return refuse(fault);
    }
    p.point_names.push_back(a.name);
    p.point_vars.push_back(idx);
    p.axes.push_back(a);
  }
  std::vector<std::int16_t> drawn;
  for (const SweepSample& x : req.sample) {
    RANDDESCR d;
    std::int16_t idx = 0;
    if (std::string fault = read_sample(zv, req.settings, x, d); !fault.empty())
      return refuse(fault);
    if (std::string fault = check_name(zv, req.settings, "--sample", x.name, d.P1.DIG, used, idx);
        !fault.empty()) {
      out.code = IFVARNOTFOUND;
      return refuse(fault);
    }
    p.draws.push_back(d);
    drawn.push_back(idx);
  }
  // A number for the loop's variable turns its loop off, as --set does.
  if (zv.LDESCR.ON) {
    const std::int16_t ref = zv.LDESCR.REF;
    p.loop_axis = true;
    p.point_names.push_back(latin1_to_utf8(zv.ACTMOD.VDESCR[ref].NAME.view()));
    p.point_vars.push_back(ref);
    SweepAxis loop;
    loop.name = p.point_names.back();
    loop.values = loop_values(zv.LDESCR, zv.GCLASSICLOOP, req.settings.max_runs, p.loop_cut);
    p.axes.push_back(std::move(loop));
  }
  for (std::size_t j = 0; j < drawn.size(); ++j) {
    p.point_names.push_back(req.sample[j].name);
    p.point_vars.push_back(drawn[j]);
  }
  // Without a seed the runs draw from the clock; so do their values drawn once.
  p.draw_seed = req.settings.seed ? *req.settings.seed : std::random_device{}();
  for (const std::int16_t i : recorded_vars(zv.ACTMOD))
    p.recorded.push_back(latin1_to_utf8(zv.ACTMOD.VDESCR[i].NAME.view()));
  // A varied start value of a recorded variable: its column says so, beside the series.
  for (std::string& n : p.point_names)
    if (std::find(p.recorded.begin(), p.recorded.end(), n) != p.recorded.end()) n += "_start";
  p.samples = std::max<std::int64_t>(1, req.samples);
  if (p.loop_axis && p.axes.back().size() == 0)
    return refuse("zorvek " + req.settings.command + ": the parameter loop of " +
                  p.point_names[p.axes.size() - 1] + " takes no value\n");
  if (!count_runs(p))
    return refuse("zorvek " + req.settings.command + ": more runs than a sweep can number (" +
                  std::to_string(kMaxSweepRuns) +
                  "): the product of the counts of the varied values, of the model's loop "
                  "values and of the samples is too large\n");
  return out;
}

std::uint64_t run_seed(std::uint64_t seed, std::int64_t run) {
  // SplitMix64's finaliser over the seed, then over the run number mixed in.
  const auto mix = [](std::uint64_t z) {
    z += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  };
  return mix(mix(seed) ^ static_cast<std::uint64_t>(run));
}

std::uint64_t draw_seed(std::uint64_t seed, std::int64_t run) {
  // Another SplitMix64 round: unrelated to run_seed(seed, run) and to every other run's.
  return run_seed(run_seed(seed, run), -1);
}

RunSeries run_one(const ModelText& model, const SweepRequest& req, const SweepPlan& plan,
                  std::int64_t run, const std::atomic<bool>* halt) {
  try {
    ZVDATA zv;
    const std::atomic<bool> never{false};
    HaltingHost host(zv, halt ? *halt : never);
    zv.HOST = &host;
    return run_in_session(zv, model, req, plan, run);
  } catch (const std::bad_alloc&) {
    RunSeries out;
    out.run = run;
    out.point = plan.point(run);
    out.error = ERRNOMEM;
    out.message = "out of memory";
    return out;
  }
}

void run_sweep(const ModelText& model, const SweepRequest& req, const SweepPlan& plan,
               std::int64_t first, std::int64_t last, unsigned threads,
               const std::function<void(RunSeries&&)>& deliver,
               const std::function<void(std::int64_t)>& tick,
               const std::function<void(RunSeries&)>& shape) {
  std::atomic<bool> halt{false};
  const std::function<RunSeries(std::int64_t)> work = [&](std::int64_t run) {
    RunSeries r = run_one(model, req, plan, run, &halt);
    if (shape) shape(r);
    return r;
  };
  run_in_order<RunSeries>(first, last, threads, work, deliver, tick, &halt);
}

std::string worker_failure_text(unsigned threads, const std::system_error& e) {
  return "cannot start " + std::to_string(threads) + " worker threads (" + e.code().message() + ")";
}

}  // namespace zv
