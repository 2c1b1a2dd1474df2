// Independent runs of a sweep: the plan of a request, each run in its own session
// seeded from the sweep's seed and its number, and the worker pool whose results
// do not depend on the number of threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "charts/chart_store.h"
#include "commands/batch_run.h"
#include "commands/model_commands.h"
#include "commands/run_commands.h"
#include "commands/run_pool.h"
#include "commands/sweep_summary.h"

namespace zv {
namespace {

const std::string kExamples = std::string(ZV_TEST_DATA_DIR) + "/../../examples/";
const std::string kCliData = std::string(ZV_TEST_DATA_DIR) + "/cli/";

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<RunSeries> sweep_all(const ModelText& model, const SweepRequest& req,
                                 const SweepPlan& plan, unsigned threads) {
  std::vector<RunSeries> runs;
  run_sweep(model, req, plan, 1, plan.runs() + 1, threads,
            [&runs](RunSeries&& r) { runs.push_back(std::move(r)); });
  return runs;
}

// Same doubles bit for bit (NaN included), same codes.
void expect_identical(const std::vector<RunSeries>& a, const std::vector<RunSeries>& b) {
  ASSERT_EQ(a.size(), b.size());
  const auto same = [](const std::vector<double>& x, const std::vector<double>& y) {
    return x.size() == y.size() &&
           (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) == 0);
  };
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].run, b[i].run);
    EXPECT_EQ(a[i].error, b[i].error);
    EXPECT_TRUE(same(a[i].point, b[i].point)) << "run " << a[i].run;
    EXPECT_TRUE(same(a[i].time, b[i].time)) << "run " << a[i].run;
    ASSERT_EQ(a[i].values.size(), b[i].values.size());
    for (std::size_t v = 0; v < a[i].values.size(); ++v)
      EXPECT_TRUE(same(a[i].values[v], b[i].values[v])) << "run " << a[i].run;
  }
}

SweepRequest monte_carlo(std::uint64_t seed) {
  SweepRequest req;
  req.settings.command = "sweep";
  req.settings.seed = seed;
  req.vary = {{"M", {50.0, 100.0}}};
  req.samples = 6;
  return req;
}

TEST(SweepPool, MonteCarloIsTheSameOnOneAndOnFourThreads) {
  const ModelText model(file_text(kExamples + "random_decay.MOD"));
  const SweepRequest req = monte_carlo(7);
  const PlanOutcome p = plan_sweep(model, req);
  ASSERT_EQ(p.status, 0) << p.message;
  ASSERT_EQ(p.plan.runs(), 12);
  const auto one = sweep_all(model, req, p.plan, 1);
  const auto four = sweep_all(model, req, p.plan, 4);
  expect_identical(one, four);
  // The samples of a point draw their own rate: M at the end differs between them.
  ASSERT_EQ(one[0].values.size(), 2u);  // M and half
  EXPECT_NE(one[0].values[0].back(), one[1].values[0].back());
  EXPECT_EQ(one[0].point[0], 50.0);
  EXPECT_EQ(one[6].point[0], 100.0);
  EXPECT_EQ(one[0].values[0].front(), 50.0);
}

TEST(SweepPool, SeedDecidesTheDraws) {
  const ModelText model(file_text(kExamples + "random_decay.MOD"));
  const PlanOutcome p = plan_sweep(model, monte_carlo(7));
  ASSERT_EQ(p.status, 0) << p.message;
  const auto a = sweep_all(model, monte_carlo(7), p.plan, 2);
  expect_identical(a, sweep_all(model, monte_carlo(7), p.plan, 3));
  const auto other = sweep_all(model, monte_carlo(8), p.plan, 2);
  EXPECT_NE(a[0].values[0].back(), other[0].values[0].back());
  EXPECT_NE(run_seed(7, 1), run_seed(7, 2));
  EXPECT_NE(run_seed(7, 1), run_seed(8, 1));
}

TEST(SweepPool, PointsAreTheProductWithTheLastAxisFastest) {
  SweepPlan plan;
  plan.axes = {{"a", {1, 2}}, {"b", {10, 20, 30}}};
  plan.points = 6;
  plan.samples = 2;
  const std::vector<std::vector<double>> want = {{1, 10}, {1, 10}, {1, 20}, {1, 20},
                                                 {1, 30}, {1, 30}, {2, 10}, {2, 10},
                                                 {2, 20}, {2, 20}, {2, 30}, {2, 30}};
  for (std::int64_t run = 1; run <= plan.runs(); ++run)
    EXPECT_EQ(plan.point(run), want[static_cast<std::size_t>(run - 1)]) << run;
}

// A range axis computes each value when asked, the ends exactly as typed, so a
// billion values take no memory.
TEST(SweepPool, RangeAxesComputeTheirValues) {
  struct Case {
    double from, to;
    std::int64_t count, k;
    double want;
  };
  const Case cases[] = {{0, 1, 5, 0, 0},
                        {0, 1, 5, 1, 0.25},
                        {0, 1, 5, 4, 1},
                        {3, 9, 1, 0, 3},
                        {0.5, 1.5, 999999999, 999999998, 1.5},
                        {0.1, 0.7, 3, 2, 0.7},
                        {2, -2, 3, 1, 0}};
  for (const Case& c : cases) {
    const SweepAxis a = evenly_spaced("x", c.from, c.to, c.count);
    EXPECT_EQ(a.size(), c.count);
    EXPECT_EQ(a.value(c.k), c.want) << c.from << ":" << c.to << ":" << c.count << " #" << c.k;
    EXPECT_TRUE(a.values.empty());
  }
  SweepPlan plan;
  plan.axes = {evenly_spaced("r", 0.5, 1.5, 999999999)};
  plan.points = 999999999;
  EXPECT_EQ(plan.point(999999999), std::vector<double>{1.5});
}

// Each value of the model's own parameter loop is a run of its own and records
// what the Start command records for that value.
TEST(SweepPool, LoopValuesAreRunsOfTheirOwn) {
  const std::string path = kExamples + "growth_loop.MOD";
  const ModelText model(file_text(path));
  SweepRequest req;
  req.settings.seed = 0;
  const PlanOutcome p = plan_sweep(model, req);
  ASSERT_EQ(p.status, 0) << p.message;
  ASSERT_TRUE(p.plan.loop_axis);
  EXPECT_EQ(p.plan.point_names, std::vector<std::string>{"r"});
  ASSERT_EQ(p.plan.runs(), 5);
  const auto runs = sweep_all(model, req, p.plan, 2);

  ZVDATA zv;
  ASSERT_TRUE(load_model_command(zv, path).loaded);
  ASSERT_EQ(run_start_command(zv, RunLimits{1000}).err, ERROK);
  const TABTYPE* t = zv.CHARTS.TABANKER;
  for (const RunSeries& r : runs) {
    ASSERT_NE(t, nullptr);
    std::vector<double> chart;
    BlockCursor c = BlockCursor::values(*t);
    for (double x = 0; c.next(x);) chart.push_back(x);
    EXPECT_EQ(r.values[0], chart) << "loop value " << r.point[0];
    t = t->NEXT;
  }
  EXPECT_EQ(t, nullptr);
  EXPECT_DOUBLE_EQ(runs.back().point[0], 0.5);
}

// A run that ends with an error keeps the rows it recorded and its code; the
// other runs go on.
TEST(SweepPool, AFailedRunKeepsItsRowsAndCode) {
  const ModelText model(file_text(kCliData + "divzero.MOD"));  // f = 1/(3-x), x. = 1
  SweepRequest req;
  req.settings.seed = 0;
  req.vary = {{"x", {0.0, 5.0}}};
  const PlanOutcome p = plan_sweep(model, req);
  ASSERT_EQ(p.status, 0) << p.message;
  const auto runs = sweep_all(model, req, p.plan, 2);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].error, 60);
  EXPECT_NE(runs[0].message.find("Division by Zero"), std::string::npos) << runs[0].message;
  EXPECT_EQ(runs[0].time, (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(runs[1].error, ERROK);
  EXPECT_EQ(runs[1].time.size(), 11u);
  EXPECT_EQ(runs[1].values[0].back(), 15.0);
}

TEST(SweepPool, BadRequestsAreRefusedBeforeAnyRun) {
  const ModelText model(file_text(kExamples + "random_decay.MOD"));
  struct Case {
    SweepAxis axis;
    const char* message;
  };
  const Case cases[] = {
      {{"nope", {1.0}}, "zorvek sweep: --vary nope: variable not found [nope]"},
      {{"half", {1.0}}, "zorvek sweep: --vary half: "},
      {{"M", {}}, "zorvek sweep: --vary M: no values"},
  };
  for (const Case& c : cases) {
    SweepRequest req;
    req.settings.command = "sweep";
    req.vary = {c.axis};
    const PlanOutcome p = plan_sweep(model, req);
    EXPECT_EQ(p.status, 2) << c.axis.name;
    EXPECT_EQ(p.message.rfind(c.message, 0), 0u) << p.message;
  }
  const ModelText garbage("not a model");
  const PlanOutcome p = plan_sweep(garbage, SweepRequest{});
  EXPECT_EQ(p.status, 2);
  EXPECT_FALSE(p.message.empty());
}

// A name twice, a sample that is no random value or is invalid, and a run count
// past what a sweep numbers are refused before any run, naming what is wrong.
TEST(SweepPool, DuplicatesSamplesAndCountsAreChecked) {
  const ModelText model(file_text(kCliData + "logistic.MOD"));  // N, r, K
  struct Case {
    std::vector<SweepAxis> vary;
    std::vector<SweepSample> sample;
    std::int64_t samples;
    const char* message;
  };
  const Case cases[] = {
      {{{"r", {1.0}}, {"r", {2.0}}}, {}, 1, "zorvek sweep: --vary r: r is given twice"},
      {{{"r", {1.0}}}, {{"r", "N(1,1)"}}, 1, "zorvek sweep: --sample r: r is given twice"},
      {{}, {{"K", "R(1,2)"}, {"K", "E(1,0)"}}, 1, "zorvek sweep: --sample K: K is given twice"},
      {{}, {{"r", "5"}}, 1, "--sample r=5: is not a random value"},
      {{}, {{"r", "N(1,-1)"}}, 1, "--sample r=N(1,-1): Error 125"},
      {{}, {{"q", "N(1,1)"}}, 1, "--sample q: variable not found [q]"},
      {{evenly_spaced("N", 0, 1, 2100), evenly_spaced("r", 0, 1, 2100),
        evenly_spaced("K", 0, 1, 2100)},
       {},
       1000000000,
       "zorvek sweep: more runs than a sweep can number"},
  };
  for (const Case& c : cases) {
    SweepRequest req;
    req.settings.command = "sweep";
    req.settings.seed = 0;
    req.vary = c.vary;
    req.sample = c.sample;
    req.samples = c.samples;
    const PlanOutcome p = plan_sweep(model, req);
    EXPECT_EQ(p.status, 2) << c.message;
    EXPECT_NE(p.message.find(c.message), std::string::npos) << p.message;
  }
}

// A sampled value is drawn once per run from the run's seed: the same on any
// number of threads, different between runs, held through the run (the growth
// follows the closed form with it), and a column after the varied names.
TEST(SweepPool, SampledValuesAreDrawnOncePerRun) {
  const ModelText model(file_text(kCliData + "logistic.MOD"));  // N0 10, r, K 1000
  SweepRequest req;
  req.settings.command = "sweep";
  req.settings.seed = 5;
  req.settings.times = {time_option("--end", "4"), time_option("--error-limit", "1e-9"),
                        time_option("--min-step", "1e-9")};
  req.vary = {{"K", {500.0, 1000.0}}};
  req.sample = {{"r", "R(0.2,0.6)"}};
  req.samples = 4;
  const PlanOutcome p = plan_sweep(model, req);
  ASSERT_EQ(p.status, 0) << p.message;
  EXPECT_EQ(p.plan.point_names, (std::vector<std::string>{"K", "r"}));
  const auto one = sweep_all(model, req, p.plan, 1);
  expect_identical(one, sweep_all(model, req, p.plan, 3));
  ASSERT_EQ(one.size(), 8u);
  std::set<double> drawn;
  for (const RunSeries& run : one) {
    ASSERT_EQ(run.point.size(), 2u);
    const double K = run.point[0], r = run.point[1];
    EXPECT_GE(r, 0.2);
    EXPECT_LT(r, 0.6);
    drawn.insert(r);
    for (std::size_t i = 0; i < run.time.size(); ++i) {
      const double t = run.time[i], want = K / (1 + (K / 10 - 1) * std::exp(-r * t));
      EXPECT_NEAR(run.values[0][i], want, 1e-5 * want) << "run " << run.run << " t " << t;
    }
  }
  EXPECT_EQ(drawn.size(), one.size());
  req.settings.seed = 6;
  EXPECT_NE(sweep_all(model, req, p.plan, 2)[0].point[1], one[0].point[1]);
}

// An exception of a worker or of the delivery ends the pool with every worker
// joined and is passed on; a halted sweep stops its runs between steps.
TEST(SweepPool, FailuresAndHaltsEndThePoolAndArePassedOn) {
  const std::function<int(std::int64_t)> work = [](std::int64_t i) {
    if (i == 7) throw std::runtime_error("worker 7");
    return static_cast<int>(i);
  };
  std::vector<int> got;
  EXPECT_THROW(run_in_order<int>(0, 1000, 3, work, [&got](int&& v) { got.push_back(v); }),
               std::runtime_error);
  EXPECT_LE(got.size(), 7u);
  const std::function<int(std::int64_t)> plain = [](std::int64_t i) { return int(i); };
  EXPECT_THROW(run_in_order<int>(0, 1000, 2, plain,
                                 [](int&& v) {
                                   if (v == 3) throw std::logic_error("deliver");
                                 }),
               std::logic_error);

  // Runs far too long to wait for: the tick calls the sweep off, the runs halt.
  const ModelText model(file_text(kCliData + "logistic.MOD"));
  SweepRequest req;
  req.settings.command = "sweep";
  req.settings.seed = 0;
  req.settings.times = {time_option("--end", "1e12"), time_option("--record", "1e12"),
                        time_option("--max-step", "1e-3"), time_option("--step", "1e-3")};
  req.samples = 4;
  const PlanOutcome p = plan_sweep(model, req);
  ASSERT_EQ(p.status, 0) << p.message;
  int ticks = 0;
  EXPECT_THROW(run_sweep(
                   model, req, p.plan, 1, 5, 2, [](RunSeries&&) {},
                   [&ticks](std::int64_t) {
                     if (++ticks == 2) throw std::runtime_error("called off");
                   }),
               std::runtime_error);
}

TEST(SweepPool, PoolDeliversEveryIndexOnceInOrder) {
  std::vector<std::int64_t> got;
  const std::function<std::int64_t(std::int64_t)> work = [](std::int64_t i) { return i * i; };
  run_in_order<std::int64_t>(3, 203, 4, work, [&got](std::int64_t&& v) { got.push_back(v); });
  ASSERT_EQ(got.size(), 200u);
  for (std::int64_t i = 0; i < 200; ++i)
    EXPECT_EQ(got[static_cast<std::size_t>(i)], (i + 3) * (i + 3));
}

TEST(SweepSummary, QuantilesInterpolateBetweenNeighbours) {
  struct Case {
    std::vector<double> sorted;
    double p, want;
  };
  const Case cases[] = {{{1, 2, 3, 4}, 0.5, 2.5},
                        {{1, 2, 3, 4}, 0.05, 1.15},
                        {{1, 2, 3, 4}, 0.95, 3.85},
                        {{7}, 0.95, 7},
                        {{0, 10}, 0.0, 0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(quantile(c.sorted, c.p), c.want);
  EXPECT_TRUE(std::isnan(quantile({}, 0.5)));
}

TEST(SweepSummary, FailedRunsAreLeftOut) {
  SweepSummary s(1);
  RunSeries good{1, {}, {0, 1}, {{1, 2}}, ERROK, "", false, {}, ""};
  RunSeries other{2, {}, {0, 1}, {{3, 4}}, ERROK, "", false, {}, ""};
  RunSeries bad{3, {}, {0}, {{100}}, 60, "x", false, {}, ""};
  s.add(good);
  s.add(bad);
  s.add(other);
  const auto rows = s.rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].time, 0);
  EXPECT_EQ(rows[0].stats, (std::vector<double>{2, 1.1, 2, 2.9}));
  EXPECT_EQ(rows[1].stats[0], 3);
  EXPECT_EQ(s.runs_left_out(), 1);
}

// Summed figures: counts and seconds added, the smallest and largest step over
// the runs that took a step; the failures counted with the first one's message.
TEST(SweepSummary, StatsAddUpAndFailuresAreCounted) {
  RunStats sum;
  RunStats a;
  a.steps = 10, a.rejected = 2, a.evaluations = 60, a.min_step = 0.1, a.max_step = 0.5;
  a.min_step_hits = 1, a.seconds = 0.25;
  RunStats none;  // a run that took no step
  RunStats b;
  b.steps = 5, b.rejected = 0, b.evaluations = 30, b.min_step = 0.05, b.max_step = 0.2;
  b.min_step_hits = 3, b.seconds = 0.5;
  for (const RunStats* r : {&none, &a, &none, &b}) add_run_stats(sum, *r);
  EXPECT_EQ(sum.steps, 15u);
  EXPECT_EQ(sum.rejected, 2u);
  EXPECT_EQ(sum.evaluations, 90u);
  EXPECT_EQ(sum.min_step_hits, 4u);
  EXPECT_DOUBLE_EQ(sum.seconds, 0.75);
  EXPECT_EQ(sum.min_step, 0.05);
  EXPECT_EQ(sum.max_step, 0.5);

  SweepFailures f;
  EXPECT_EQ(f.text(3, true), "");
  f.note(1, ERROK, "", true);
  f.note(2, 60, "Division by Zero", false);
  f.note(3, 61, "other", false);
  EXPECT_EQ(f.failed(), 2);
  EXPECT_EQ(f.stopped(), 1);
  EXPECT_EQ(f.text(3, true),
            "2 of 3 runs ended with an error (left out of the summary); the first, run 2: "
            "Division by Zero");
}

}  // namespace
}  // namespace zv
