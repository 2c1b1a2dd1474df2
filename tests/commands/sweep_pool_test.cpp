// Independent runs of a sweep: the plan of a request, each run in its own session
// seeded from the sweep's seed and its number, and the worker pool whose results
// do not depend on the number of threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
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
  plan.axes = {{1, 2}, {10, 20, 30}};
  plan.points = 6;
  plan.samples = 2;
  const std::vector<std::vector<double>> want = {{1, 10}, {1, 10}, {1, 20}, {1, 20},
                                                 {1, 30}, {1, 30}, {2, 10}, {2, 10},
                                                 {2, 20}, {2, 20}, {2, 30}, {2, 30}};
  for (std::int64_t run = 1; run <= plan.runs(); ++run)
    EXPECT_EQ(plan.point(run), want[static_cast<std::size_t>(run - 1)]) << run;
  EXPECT_EQ(evenly_spaced(0, 1, 5), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
  EXPECT_EQ(evenly_spaced(3, 9, 1), (std::vector<double>{3}));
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
  RunSeries good{1, {}, {0, 1}, {{1, 2}}, ERROK, "", false, ""};
  RunSeries other{2, {}, {0, 1}, {{3, 4}}, ERROK, "", false, ""};
  RunSeries bad{3, {}, {0}, {{100}}, 60, "x", false, ""};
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

}  // namespace
}  // namespace zv
