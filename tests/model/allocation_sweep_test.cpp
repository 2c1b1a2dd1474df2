// Every allocation of a load, a run, a chart copy and the dialogs' policy copies
// is made to fail in turn (the first, the second, ...). Each time the program
// goes on: the code the operation reports for exhausted memory is shown, nothing
// is leaked, and the active model is the one it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/heap.h"
#include "charts/chart_clipboard.h"
#include "charts/chart_store.h"
#include "commands/model_commands.h"
#include "commands/run_commands.h"
#include "files/model_file.h"
#include "model/model_builder.h"
#include "session/random_values.h"
#include "simulation/conditions.h"
#include "simulation/policies.h"

namespace zv {
namespace {

const std::string kModels = std::string(ZV_TEST_DATA_DIR) + "/model/";

// A host that keeps every message line shown.
class RecordingHost : public Host {
 public:
  std::vector<std::string> lines;
  bool message_box(std::string_view, std::string_view line, ERRLEVELTYPE) override {
    lines.emplace_back(line);
    return true;
  }
  // True when a message of code 104 was shown.
  bool showed_no_memory() const {
    for (const auto& l : lines)
      if (l.find(" 104 : ") != std::string::npos) return true;
    return false;
  }
};

// What the active model is: its text and every record it holds.
std::string fingerprint(const ZVDATA& zv) {
  MODARRAYTYPE text;
  SETMODARRAY(zv.ACTMOD, text);
  std::string f(modarray_text(text));
  auto add = [&f](const void* p) {
    f += std::to_string(reinterpret_cast<std::uintptr_t>(p)) + ",";
  };
  const MODDESCR& m = zv.ACTMOD;
  for (int i = 0; i <= MAXDGL; ++i) add(m.CSPSHADOW[i]), add(m.CSPTAB[i]);
  for (const auto* c : m.CONDTAB) add(c);
  for (const auto* r : m.VSTATETAB) add(r);
  for (const auto* r : m.EQSTATETAB) add(r);
  for (const auto& v : m.VDESCR) add(v.RANDPTR);
  f += std::to_string(m.NOFVAR) + "," + std::to_string(zv.SDESCR.TEND.DIG);
  return f;
}

// Runs OP with allocation n failing, for n = 1, 2, ... until OP needs fewer than n
// allocations, calling CHECK(n) after each attempt that met its failure. Returns
// the number of allocations OP makes.
int sweep(ZVDATA& zv, const std::function<void()>& op, const std::function<void(int)>& check) {
  for (int n = 1; n < 100000; ++n) {
    zv.HEAP.fail_nth(n);
    op();
    const bool reached = !zv.HEAP.failure_pending();
    zv.HEAP.fail_nth(0);
    if (!reached) return n - 1;
    check(n);
  }
  ADD_FAILURE() << "the operation never ran out of allocations";
  return 0;
}

// A session whose active model is FILE, loaded without failures.
class Session {
 public:
  explicit Session(const std::string& file) {
    zv.HOST = &host;
    seed_random(zv, 7);
    const LoadOutcome lo = load_model_command(zv, file);
    EXPECT_TRUE(lo.loaded) << file << " code " << lo.code;
  }
  ~Session() {
    DELALLCHARTS(zv.CHARTS);
    release_dialog_tables(zv);
    release_model(zv.HEAP, zv.ACTMOD);
    EXPECT_EQ(zv.HEAP.live(), 0) << "records left behind";
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  RecordingHost host;
  ZVDATA zv;
};

// The rich model file: loop, random value, recorded variables, conditions, value
// changes and an equation change, so that every kind of record is allocated.
const std::string kFull = kModels + "full.MOD";

// The model text of the active model (equations, values, policy), as on the clipboard.
std::string model_text(const ZVDATA& zv) {
  MODARRAYTYPE text;
  SETMODARRAY(zv.ACTMOD, text);
  return std::string(modarray_text(text));
}

TEST(AllocationSweep, LoadRefusedWith104KeepsTheActiveModel) {
  const std::string active = kModels + "growth.MOD";
  std::string full_text;
  {
    Session clean(active);
    ASSERT_TRUE(load_model_command(clean.zv, kFull).loaded);
    full_text = model_text(clean.zv);
  }
  int attempts = 0;
  for (int n = 1; n < 1000; ++n) {
    Session s(active);
    const std::string before = fingerprint(s.zv);
    const auto records = s.zv.HEAP.live();
    s.zv.HEAP.fail_nth(n);
    const LoadOutcome lo = load_model_command(s.zv, kFull);
    const bool reached = !s.zv.HEAP.failure_pending();
    s.zv.HEAP.fail_nth(0);
    if (!reached) break;
    ++attempts;
    EXPECT_EQ(s.zv.GERROR, ERROK) << n;
    EXPECT_FALSE(lo.loaded) << "allocation " << n;
    EXPECT_EQ(lo.code, ERRNOMEM) << "allocation " << n;
    EXPECT_EQ(fingerprint(s.zv), before) << "allocation " << n;
    EXPECT_EQ(s.zv.HEAP.live(), records) << "allocation " << n;
    EXPECT_EQ(s.zv.DPTR, nullptr);
  }
  // The same load with memory enough takes the whole model.
  Session s(active);
  ASSERT_TRUE(load_model_command(s.zv, kFull).loaded);
  EXPECT_FALSE(s.zv.GNOSIMUL);
  EXPECT_EQ(model_text(s.zv), full_text);
  // Model record, equations, random value, policy records and their chains.
  EXPECT_GT(attempts, 10);
}

// A run of the rich model over two loop values, long enough for a second block per chart.
void long_run_options(ZVDATA& zv) {
  zv.SDESCR.TEND.DIG = 160.0;
  zv.SDESCR.MAXSTEP.DIG = 0.5;
  zv.LDESCR.LEND = zv.LDESCR.LSTART;
  zv.LDESCR.LEND.DIG += zv.LDESCR.LSTEP.DIG;
}

TEST(AllocationSweep, RunOutOfChartMemoryEndsWith104AndKeepsWhatWasRecorded) {
  Session s(kFull);
  ZVDATA& zv = s.zv;
  long_run_options(zv);
  const std::string before = fingerprint(zv);
  const auto records = zv.HEAP.live();
  int headers_refused = 0, blocks_refused = 0;
  const int allocations = sweep(
      zv,
      [&] {
        s.host.lines.clear();
        const RunReport r = run_start_command(zv, RunLimits{});
        if (r.err == ERRNOMEM) {
          ++blocks_refused;
          EXPECT_EQ(r.code, ERRNOMEM);
          EXPECT_EQ(r.level, SEVERE);
        } else {
          EXPECT_EQ(r.err, ERROK) << r.code;
          if (s.host.showed_no_memory()) ++headers_refused;
        }
        EXPECT_EQ(zv.SIMMODE, INACTIVE);
        EXPECT_EQ(zv.GERROR, ERROK);
      },
      [&](int n) {
        EXPECT_EQ(fingerprint(zv), before) << "allocation " << n;
        DELALLCHARTS(zv.CHARTS);
        EXPECT_EQ(zv.HEAP.live(), records) << "allocation " << n;
        EXPECT_EQ(zv.CHARTS.used, 0u) << "allocation " << n;
      });
  // Two runs of three charts, each with two blocks, and the runs' time series.
  EXPECT_GE(allocations, 2 * (3 + 3 * 2));
  EXPECT_GT(headers_refused, 0);
  EXPECT_GT(blocks_refused, 0);
  // And the program goes on: the same run again, with memory, records everything.
  DELALLCHARTS(zv.CHARTS);
  const RunReport r = run_start_command(zv, RunLimits{});
  EXPECT_EQ(r.err, ERROK);
  EXPECT_EQ(zv.CHARTS.GCHARTS, 6);
}

TEST(AllocationSweep, ChartCopyOutOfMemoryGives104AndChangesNoChart) {
  Session s(kFull);
  ZVDATA& zv = s.zv;
  ASSERT_EQ(run_start_command(zv, RunLimits{}).err, ERROK);
  TPARRAY sel{};
  std::int16_t n = 0;
  for (TABPTRTYPE t = zv.CHARTS.TABANKER; t; t = t->NEXT) sel[n++] = t;
  const auto records = zv.HEAP.live();
  std::string text;
  const int allocations = sweep(
      zv,
      [&] {
        zv.GERROR = ERROK;
        CHARTCLPCOPY(zv.HEAP, zv.CHARTOPT, zv.GERROR, sel, n, text);
      },
      [&](int) {
        EXPECT_EQ(zv.GERROR, ERRNOMEM);
        EXPECT_TRUE(text.empty());
        EXPECT_EQ(zv.HEAP.live(), records);
      });
  EXPECT_EQ(allocations, 1);
  zv.GERROR = ERROK;
  CHARTCLPCOPY(zv.HEAP, zv.CHARTOPT, zv.GERROR, sel, n, text);
  EXPECT_EQ(zv.GERROR, ERROK);
  EXPECT_FALSE(text.empty());
}

// The dialogs work on copies of the policy tables; a copy that runs short stops
// with its own code and leaves the model's tables as they were.
TEST(AllocationSweep, PolicyTableCopiesStopWithTheirCodes) {
  Session s(kFull);
  ZVDATA& zv = s.zv;
  const std::string before = fingerprint(zv);
  struct Copy {
    const char* what;
    MSGCODE code;
    std::function<void()> copy;
    std::function<void()> clear;
  };
  const Copy copies[] = {
      {"conditions", IFCONDNIL, [&] { CONDCOPY(zv, zv.ACTMOD.CONDTAB, zv.GCONDS); },
       [&] { CLEARCONDTAB(zv.HEAP, zv.GCONDS); }},
      {"value changes", IFVALNIL, [&] { IFVALCOPY(zv, zv.ACTMOD.VSTATETAB, zv.GVSTATES); },
       [&] { CLEARIFVAL(zv.HEAP, zv.GVSTATES); }},
      {"equation changes", IFVALNIL, [&] { IFDGLCOPY(zv, zv.ACTMOD.EQSTATETAB, zv.GEQSTATES); },
       [&] { CLEARIFDGL(zv.HEAP, zv.GEQSTATES); }},
  };
  const auto records = zv.HEAP.live();
  for (const Copy& c : copies) {
    const int allocations = sweep(
        zv,
        [&] {
          zv.GERROR = ERROK;
          c.copy();
        },
        [&](int n) {
          EXPECT_EQ(zv.GERROR, c.code) << c.what << ", allocation " << n;
          c.clear();
          EXPECT_EQ(zv.HEAP.live(), records) << c.what << ", allocation " << n;
          EXPECT_EQ(fingerprint(zv), before) << c.what;
        });
    EXPECT_GT(allocations, 0) << c.what;
    c.clear();
  }
  zv.GERROR = ERROK;
}

}  // namespace
}  // namespace zv
