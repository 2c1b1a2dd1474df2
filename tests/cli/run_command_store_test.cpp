// A run that fills the chart store: the recording stops at a whole row, the run
// ends with the store's own message, and the batch front end says what to do.
// The store's budget is made small here; the program's 1 GB takes a very long run.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "charts/chart_export.h"
#include "charts/chart_store.h"
#include "cli/batch_host.h"
#include "cli/run_options.h"

namespace zv::cli {
namespace {

const std::string kExamples = std::string(ZV_TEST_DATA_DIR) + "/../../examples/";

// The rows of a CSV text, each split at its commas (empty cells kept).
std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cells(1);
    for (char c : line) {
      if (c == ',')
        cells.emplace_back();
      else
        cells.back().push_back(c);
    }
    rows.push_back(cells);
  }
  return rows;
}

TEST(RunCommandStore, AFullStoreEndsTheRecordingAtAWholeRow) {
  struct Case {
    const char* model;  // logistic records one variable every 1, predator_prey three every 0.5
    const char* language;
    const char* message;
    const char* record;
  };
  const Case cases[] = {
      {"logistic.MOD", "en",
       "Charts Error 86 : chart store full, recording stopped: save and delete charts or record "
       "less often",
       "a larger --record than 1,"},
      {"predator_prey.MOD", "en", "Charts Error 86 : chart store full", "than 0.5,"},
      {"predator_prey.MOD", "de", "Tabellen Fehler 86 : Tabellenspeicher voll", "than 0.5,"},
  };
  for (const Case& c : cases) {
    std::ostringstream err;
    BatchSession s(err);
    RunSettings settings;
    settings.model = kExamples + c.model;
    settings.language = std::string(c.language) == "de" ? GERMAN : ENGLISH;
    settings.times.push_back(time_option("--end", "1e9"));
    ASSERT_EQ(prepare_batch_run(s.zv, settings, err), 0) << err.str();
    // Room for a few hundred rows beyond the reserve the store keeps.
    s.zv.CHARTS.budget = s.zv.CHARTS.used + CHARTBLOCKRESERVE + 40 * sizeof(BLOCKTYPE);

    EXPECT_EQ(run_prepared_model(s.zv, settings, err), 1) << c.model;
    advise_on_full_store(s.zv, "zorvek run", err);
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("zorvek run: the charts filled the chart store"), std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find(c.record), std::string::npos) << err.str();

    TPARRAY sel{};
    std::int16_t n = 0;
    for (TABPTRTYPE t = s.zv.CHARTS.TABANKER; t; t = t->NEXT) sel[n++] = t;
    std::ostringstream csv;
    ASSERT_EQ(write_charts_csv(csv, sel, n), ERROK);
    const auto rows = csv_rows(csv.str());
    ASSERT_GT(rows.size(), 300u) << c.model;
    for (std::size_t r = 1; r < rows.size(); ++r) {
      ASSERT_EQ(rows[r].size(), rows[0].size()) << c.model << " row " << r;
      for (const std::string& cell : rows[r]) ASSERT_FALSE(cell.empty()) << c.model << " row " << r;
    }
  }
}

// A run that starts with the store already full ends at once with the store's own
// message and the same advice as a run that fills it: with no room for a chart's
// header, with room for headers but none for blocks, and as the second run of a loop
// whose first run left the store full. The runs before it keep their charts whole,
// and no empty chart of the refused run is left behind.
TEST(RunCommandStore, ARunStartingWithAFullStoreSaysTheStoreIsFull) {
  struct Case {
    const char* name;
    const char* set;            // a --set making a loop, or none
    std::size_t room;           // bytes of budget beyond what the store holds before the runs
    std::size_t charts_before;  // charts in the store, all of whole runs, after the command
  };
  const std::size_t first_run = sizeof(TABTYPE) + 2 * sizeof(BLOCKTYPE) + 1024;
  const Case cases[] = {
      {"no room for a header", nullptr, 0, 0},
      {"room for headers, none for blocks", nullptr, 1024, 0},
      {"second run of a loop", "r=[0.3&0.5]0.1", CHARTBLOCKRESERVE + first_run, 1},
  };
  for (const Case& c : cases) {
    std::ostringstream err;
    BatchSession s(err);
    RunSettings settings;
    settings.model = kExamples + "logistic.MOD";
    settings.language = ENGLISH;
    if (c.set) settings.sets.push_back(c.set);
    ASSERT_EQ(prepare_batch_run(s.zv, settings, err), 0) << c.name << ": " << err.str();
    s.zv.CHARTS.budget = s.zv.CHARTS.used + c.room;

    EXPECT_EQ(run_prepared_model(s.zv, settings, err), 1) << c.name;
    advise_on_full_store(s.zv, "zorvek run", err);
    EXPECT_NE(err.str().find("Charts Error 86 : chart store full, recording stopped"),
              std::string::npos)
        << c.name << ": " << err.str();
    EXPECT_EQ(err.str().find("104"), std::string::npos) << c.name << ": " << err.str();
    EXPECT_NE(err.str().find("zorvek run: the charts filled the chart store"), std::string::npos)
        << c.name << ": " << err.str();

    ASSERT_EQ(s.zv.CHARTS.GCHARTS, static_cast<std::int16_t>(c.charts_before)) << c.name;
    // logistic records N every 1 up to 40: 41 rows with their times.
    for (TABPTRTYPE t = s.zv.CHARTS.TABANKER; t; t = t->NEXT) {
      EXPECT_EQ(t->ENDIND - t->STARTIND + 1, 41) << c.name << " " << t->NAME.str();
      ASSERT_NE(t->times, nullptr) << c.name;
      EXPECT_EQ(t->times->count, 41) << c.name;
    }
  }
}

// A run that ends with another error says nothing about the store.
TEST(RunCommandStore, OtherErrorsGiveNoAdviceAboutTheStore) {
  std::ostringstream err;
  BatchSession s(err);
  advise_on_full_store(s.zv, "zorvek run", err);
  EXPECT_TRUE(err.str().empty()) << err.str();
}

}  // namespace
}  // namespace zv::cli
