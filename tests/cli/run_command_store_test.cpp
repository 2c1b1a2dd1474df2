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

// A run that ends with another error says nothing about the store.
TEST(RunCommandStore, OtherErrorsGiveNoAdviceAboutTheStore) {
  std::ostringstream err;
  BatchSession s(err);
  advise_on_full_store(s.zv, "zorvek run", err);
  EXPECT_TRUE(err.str().empty()) << err.str();
}

}  // namespace
}  // namespace zv::cli
