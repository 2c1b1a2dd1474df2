#include "simulation/driver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "base/numbers.h"
#include "charts/chart_store.h"
#include "model/model_builder.h"
#include "session/display_strings.h"
#include "session/messages.h"
#include "session/random_values.h"
#include "session/results_table.h"
#include "simulation/conditions.h"
#include "simulation/equation_groups.h"
#include "simulation/evaluator.h"
#include "simulation/method_run.h"
#include "simulation/methods.h"
#include "simulation/min_step_watch.h"
#include "simulation/policies.h"

namespace zv {
namespace {

// Truncation toward zero of T / TSTEP, as the difference-equation test forms it.
std::int32_t trunc_index(long double T, double TSTEP) {
  const long double q = T / TSTEP;
  if (!(std::fabs(q) < 2147483647.0L)) return q < 0 ? INT32_MIN : INT32_MAX;
  return static_cast<std::int32_t>(q);
}

StepOptions options_of(const SIMDESCRTYPE& sd) {
  StepOptions o{sd.TSTEP.DIG, sd.MINSTEP.DIG, sd.MAXSTEP.DIG, sd.ERRRANGE.DIG};
  o.TEND = sd.TEND.DIG;
  return o;
}

// Counts an accepted step of the run's figures.
void count_step(RunStats& s, double taken) {
  const double h = std::fabs(taken);
  if (s.steps == 0 || h < s.min_step) s.min_step = h;
  if (s.steps == 0 || h > s.max_step) s.max_step = h;
  ++s.steps;
}

// The charts of one run: chart k records variable var[k].
struct RunCharts {
  TABPTRTYPE chart[MAXDGL + 1] = {};
  int var[MAXDGL + 1] = {};
  int count = 0;
};

// Names a new chart after its variable and the run counter, with the loop value.
void label_chart(ZVDATA& zv, TABTYPE& t, int var) {
  const MODDESCR& m = zv.ACTMOD;
  t.NAME = m.VDESCR[var].NAME.str() + ":" + std::to_string(zv.SDESCR.SCOUNT);
  if (zv.LDESCR.ON) {
    const int ref = zv.LDESCR.REF;
    t.INFO.TXT = m.VDESCR[ref].NAME.str() + " " + fixed_form(m.MYVEC[ref], 3, 3);
  }
}

// The code for a chart or block the store could not give: its own "store full"
// when the budget has no room left for a run's row, as when a run fills it, else
// the heap's refusal.
MSGCODE chart_refusal(const ChartStore& cs) {
  return chart_store_full(cs) ? CHASTOREFULL : ERRNOMEM;
}

// Creates the charts of the recorded equation variables with their first row, taken
// at TIME; TIMED tells whether the run's time series could be begun. A store with no
// room left ends the run with CHASTOREFULL before it records anything, and the
// charts begun for it go again: they would hold no row of the run.
MSGCODE create_charts(ZVDATA& zv, RunCharts& rc, bool timed, long double time) {
  MODDESCR& m = zv.ACTMOD;
  ChartStore& cs = zv.CHARTS;
  const auto refused = [&](MSGCODE code) {
    DELLASTCHARTS(cs);
    cs.GLASTSIM = 0;
    rc.count = 0;
    return zv.GERROR = code;
  };
  bool out_of_memory = false;
  for (int i = 0; i < m.equation_count(); ++i) {
    if (!m.VDESCR[i].REC) continue;
    if (cs.GCHARTS >= MAXCHARTS) {
      DOMESSAGE(zv, CHACHARTOFLOW, "", INFO);
      continue;
    }
    if (out_of_memory) continue;
    TABPTRTYPE t = GETTABPTR(cs);
    if (!t) {
      if (chart_refusal(cs) == CHASTOREFULL) return refused(CHASTOREFULL);
      DOMESSAGE(zv, ERRNOMEM, "", SEVERE);
      out_of_memory = true;
      continue;
    }
    INSERTTPTR(cs, t);
    label_chart(zv, *t, i);
    ++cs.GLASTSIM;
    rc.chart[rc.count] = t;
    rc.var[rc.count++] = i;
  }
  if (rc.count == 0) return ERROK;
  if (!timed) return refused(chart_refusal(cs));
  // The first row whole, with its time, as every later row goes in.
  double row[MAXDGL + 1];
  for (int k = 0; k < rc.count; ++k) row[k] = m.MYVEC[rc.var[k]];
  const MSGCODE code = append_chart_row(cs, rc.chart, row, rc.count, static_cast<double>(time));
  return code == ERROK ? ERROK : refused(code);
}

// Header row of the results table: the names of the recorded variables.
void prepare_results(ZVDATA& zv) {
  const MODDESCR& m = zv.ACTMOD;
  zv.GCLEARALL = true;
  CLEARRESULTBOX(zv);
  int n = 0;
  for (int i = 0; i < m.NOFVAR && n <= MAXDISPVAR; ++i) {
    if (m.VDESCR[i].REC) zv.PD.OS[0][n++] = results_cell(m.VDESCR[i].NAME.view());
  }
  zv.PD.NOFVAL = static_cast<std::int16_t>(n + 1);
  zv.PD.FILLPOINTER = 0;
  SETRESULTS(zv, m.MYVEC);
}

// Rows of the results table while no result window shows them, or while it would
// not be drawn yet: formatting them can wait. Only the last MAXLINES rows can
// still stand in the table, so only they are kept; SETRESULTS applied to them in
// turn leaves the table as applying it to every row would have.
class HeldRows {
 public:
  // Keeps the row V gives.
  void hold(const SVECTORTYPE& v) {
    std::memcpy(rows_[count_ % MAXLINES], v, sizeof rows_[0]);
    ++count_;
  }
  // Applies the rows held, unless a result window has been opened meanwhile and has
  // emptied the table (which leaves its fill pointer at 0, where a run never leaves
  // it): their rows would be gone from it in any case.
  void release(ZVDATA& zv) {
    if (count_ == 0) return;
    if (zv.GRESWIN == 0 || zv.PD.FILLPOINTER != 0) {
      SVECTORTYPE row = {};
      for (long j = count_ - std::min<long>(count_, MAXLINES); j < count_; ++j) {
        std::memcpy(row, rows_[j % MAXLINES], sizeof rows_[0]);
        SETRESULTS(zv, row);
      }
    }
    count_ = 0;
  }

 private:
  double rows_[MAXLINES][MAXDISPVAR + 1];  // the table shows entries 0..MAXDISPVAR
  long count_ = 0;
};

// Appends the values V of the run's charts and the time of the row.
MSGCODE record_row(ZVDATA& zv, const RunCharts& rc, long double time, const SVECTORTYPE& v,
                   HeldRows& held) {
  ChartStore& cs = zv.CHARTS;
  if (zv.GRESWIN == 0 || !zv.HOST->results_due()) {
    held.hold(v);
  } else {
    held.release(zv);
    SETRESULTS(zv, v);
  }
  // The whole row or none of it: every chart of the run keeps its time.
  double row[MAXDGL + 1];
  for (int k = 0; k < rc.count; ++k) row[k] = v[rc.var[k]];
  const MSGCODE code = append_chart_row(cs, rc.chart, row, rc.count, static_cast<double>(time));
  if (code != ERROK) zv.GERROR = code;
  return code;
}

// The last grid point the step R reached: the one it was cut to, or for a step that
// is not cut at the grid (a step of another method), the grid index of its end.
std::int64_t grid_point_reached(const RecordingGrid& G, const StepResult& R) {
  return R.ONGRID ? R.GRIDPOINT : G.index_of(R.END);
}

// The difference equations of a step that reaches a grid point, all at once, into
// NEU. They read the values of the grid point T: the new state, the substitutions of
// the step, the functions computed there. The classic rule reads the state at the
// start of the step, ALTVEC, with the time registers as the last evaluation left them.
void difference_equations(ZVDATA& zv, RunPlan& plan, SVECTORTYPE& ALTVEC, SVECTORTYPE& neu,
                          long double T) {
  MODDESCR& m = *zv.GMOD;
  SVECTORTYPE scratch;
  if (zv.GCLASSICDIFF) {
    CALCDELTAFUNC(zv, ALTVEC, scratch);
  } else {
    RESETFUNCVALUES(m, plan);
    zv.SYSAT = T;
    zv.SYSDT = T - static_cast<long double>(zv.SDESCR.TSTART.DIG);
    CALCDELTAFUNC(zv, neu, scratch);
  }
  const int first = m.NOFDGL + m.NOFFUNC + m.NOFSUBST;
  for (int i = first; i < first + m.NOFDIFF; ++i) neu[i] = scratch[i];
}

// The functions, conditions and policies of a step: the functions are computed in
// the new state's own vector, and conditions and policy tables the model does not
// have are passed over.
void after_step(ZVDATA& zv, RunPlan& plan, SVECTORTYPE& neu, long double t) {
  RESETFUNCVALUES(*zv.GMOD, plan);
  SIMFUNC(zv, plan, neu, t);
  if (plan.has_conditions) CALCSYSCOND(zv, neu);
  if (plan.has_vstates) CALCIFVSTATES(zv, neu);
  if (plan.has_eqstates) CALCIFEQSTATES(zv, neu);
}

}  // namespace

void SIMULATE(ZVDATA& zv, SVECTORTYPE& ALTVEC, long double& TIME, double& STEP,
              const StepOptions& O) {
  MODDESCR& m = *zv.GMOD;
  RunPlan& plan = *O.PLAN;
  SVECTORTYPE& neu = plan.neu;
  const std::uint64_t min_hits = zv.GSTATS.min_step_hits;
  const StepResult r = O.METHOD ? O.METHOD->step(ALTVEC, neu, TIME, O)
                                : step_attempts(zv, ALTVEC, neu, TIME, STEP, O);
  if (r.HUNGUP) return;
  const bool go_on = GOON(zv);
  // Whether the step reaches a point of the recording grid: by the run's count of
  // them, or with the classic grid by the truncated quotients of its two times.
  const std::int64_t reached = O.GRID ? grid_point_reached(*O.GRID, r) : 0;
  const bool on_grid =
      O.GRID ? reached > O.GRID->last : trunc_index(TIME, O.TSTEP) < trunc_index(r.END, O.TSTEP);
  if (go_on) {
    // Without difference equations the grid test has nothing to decide.
    if (m.NOFDIFF > 0 && on_grid) difference_equations(zv, plan, ALTVEC, neu, r.END);
    after_step(zv, plan, neu, r.END);
  }
  note_min_step(zv.GSTATS, zv.GSTATS.min_step_hits > min_hits, static_cast<double>(TIME));
  TIME = r.END;
  if (O.GRID && on_grid) O.GRID->last = reached;
  count_step(zv.GSTATS, r.TAKEN);
  if (!O.METHOD) adjust_step(m, r, STEP, O);
  if (go_on) copy_span(plan, neu, ALTVEC);
}

MSGCODE MODSIMUL(ZVDATA& zv) {
  MODDESCR& m = zv.ACTMOD;
  ChartStore& cs = zv.CHARTS;
  cs.GLASTSIM = 0;
  zv.GSTATS = RunStats{};
  const auto started = std::chrono::steady_clock::now();
  zv.MATHERR = ERROK;
  zv.GERROR = ERROK;
  zv.GMOD = &m;
  StepOptions opt = options_of(zv.SDESCR);
  // The grid is counted in recording intervals: a run without one cannot record.
  if (!(opt.TSTEP > 0.0)) return zv.GERROR = SIMTAPEMAX;
  if (NOFTAPES(m) + cs.GCHARTS > MAXCHARTS) return zv.GERROR = CHACHARTOFLOW;

  long double time = zv.SDESCR.TSTART.DIG;
  copy_vector(m.MYVEC, m.SVECTOR);
  double step = zv.SDESCR.STEP.DIG;

  RESETPOLITICS(zv);
  RESETRANDOM(m);
  CALCSYSCOND(zv, m.MYVEC);
  CALCIFVSTATES(zv, m.MYVEC);
  CALCIFEQSTATES(zv, m.MYVEC);

  RunCharts rc;
  const bool timed = begin_run_times(cs);
  const MSGCODE code = create_charts(zv, rc, timed, time);
  if (code != ERROK) {
    end_run_times(cs);
    return code;
  }
  ++zv.SDESCR.SCOUNT;
  // The run counts the grid points it reaches, unless the classic grid finds them
  // again from the time after every step. The classic end of a run sums the time to
  // a grid point as that grid did, so it keeps that grid too.
  std::optional<RecordingGrid> grid;
  if (!zv.GCLASSICGRID && !zv.GCLASSICEND)
    opt.GRID = &grid.emplace(opt.TSTEP, zv.SDESCR.TSTART.DIG, opt.TEND);
  std::int64_t oldt = opt.GRID ? opt.GRID->last : LEFTOF(static_cast<double>(time / opt.TSTEP));
  prepare_results(zv);

  // The plan holds the run's work vectors and speeds up its steps.
  std::unique_ptr<RunPlan> plan(new (std::nothrow) RunPlan);
  if (!plan) {
    end_run_times(cs);
    return zv.GERROR = ERRNOMEM;
  }
  make_run_plan(zv, *plan);
  opt.PLAN = plan.get();
  // A method other than England's steps through its own stepper.
  zv.GSTATS.method = zv.GMETHOD;
  std::unique_ptr<MethodRun> method;
  if (method_at(zv.GMETHOD).make && m.NOFDGL > 0) {
    method = make_method_run(zv, *plan, zv.GMETHOD, opt);
    if (!method) {
      end_run_times(cs);
      return zv.GERROR = ERRNOMEM;
    }
    opt.METHOD = method.get();
  }
  bool first_step = true;
  HeldRows held;
  while (time < zv.SDESCR.TEND.DIG && GOON(zv) && zv.SIMMODE == RUNNING) {
    SIMULATE(zv, m.MYVEC, time, step, opt);
    // After one full copy, only the entries a step can change differ.
    if (!first_step) {
      copy_span(*plan, m.MYVEC, m.SHOLD);
    } else {
      copy_vector(m.SHOLD, m.MYVEC);
    }
    first_step = false;
    if (GOON(zv)) zv.HOST->pump_messages();
    const std::int64_t newt =
        opt.GRID ? opt.GRID->last : grid_floor(static_cast<double>(time / opt.TSTEP));
    if (newt > oldt && GOON(zv)) {
      oldt = newt;
      // A method with dense output records the grid point it passed inside the step.
      const MethodRun* dense = opt.METHOD && opt.METHOD->row_ready ? opt.METHOD : nullptr;
      if (record_row(zv, rc, dense ? dense->row_time : time, dense ? dense->row : m.MYVEC,
                     held) != ERROK) {
        held.release(zv);
        end_run_times(cs);
        return zv.GERROR;
      }
    }
  }
  held.release(zv);
  end_run_times(cs);
  zv.GSTATS.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  zv.SYSDT = 0.0L;
  zv.SYSAT = zv.SDESCR.TSTART.DIG;
  return zv.MATHERR;
}

}  // namespace zv
