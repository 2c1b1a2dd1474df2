// Recorded variables chosen by name on the command line (--record-var), the
// recorded mark of check --values, and check's warning of names no formula reads.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "common/cli_run.h"

namespace zv::cli {
namespace {

namespace fs = std::filesystem;

using testing_support::Result;
using testing_support::run;

// prey and pred differential, eaten and births functions, ratio a substitution;
// the file records prey, pred and ratio.
const std::string kPredatorPrey =
    std::string(ZV_TEST_DATA_DIR) + "/../../examples/predator_prey.zvm";
// Every refusal message must end with this list. It holds the model's differential, function and
// substitution variables in the order check --values numbers them, and no parameter.
const std::string kRecordable = "prey, pred, eaten, births, ratio";

// The header of a CSV and the column named NAME as text, one cell a row.
struct Csv {
  // The first line of the text, with a trailing '\r' dropped so that CRLF output compares equal to
  // the expected header.
  std::string header;
  // One vector of cells per later line. Cells are split at every comma, and quotes are not treated
  // specially.
  std::vector<std::vector<std::string>> rows;

  // Empty text leaves the header empty and gives no rows. The loop drops the '\r' of each line for
  // the same reason as the header.
  explicit Csv(const std::string& text) {
    std::istringstream in(text);
    std::getline(in, header);
    if (header.ends_with('\r')) header.pop_back();
    for (std::string line; std::getline(in, line);) {
      if (line.ends_with('\r')) line.pop_back();
      std::vector<std::string> row;
      std::istringstream ls(line);
      for (std::string cell; std::getline(ls, cell, ',');) row.push_back(cell);
      rows.push_back(row);
    }
  }
  // Finds every header position that holds NAME and appends that cell from each row. An absent
  // name gives an empty vector, so comparing two absent columns would pass. row.at throws on a row
  // shorter than the header.
  std::vector<std::string> column(const std::string& name) const {
    std::vector<std::string> names;
    std::istringstream hs(header);
    for (std::string cell; std::getline(hs, cell, ',');) names.push_back(cell);
    std::vector<std::string> out;
    for (std::size_t c = 0; c < names.size(); ++c)
      if (names[c] == name)
        for (const auto& row : rows) out.push_back(row.at(c));
    return out;
  }
};

// The full run is the baseline. Its header is the file's record list, each name with the run
// suffix :0.
TEST(RecordVar, RecordsTheNamedVariablesInsteadOfTheFiles) {
  const Result all = run({"run", kPredatorPrey, "--end", "3"});
  ASSERT_EQ(all.status, 0) << all.err;
  const Csv whole(all.out);
  ASSERT_EQ(whole.header, "time,prey:0,pred:0,ratio:0");

  // One of the file's: its column as before, and no other.
  Result r = run({"run", kPredatorPrey, "--end", "3", "--record-var", "pred"});
  ASSERT_EQ(r.status, 0) << r.err;
  Csv one(r.out);
  // A variable the file records, chosen alone, keeps its values and recorded times. So choosing
  // columns does not change what is integrated.
  EXPECT_EQ(one.header, "time,pred:0");
  EXPECT_EQ(one.column("pred:0"), whole.column("pred:0"));
  EXPECT_EQ(one.column("time"), whole.column("time"));

  // Variables the file does not record, in the model's order whatever the typed
  // order, and a name given twice recorded once.
  r = run({"run", kPredatorPrey, "--end", "3", "--record-var", "births", "--record-var", "prey",
           "--record-var", "births"});
  // births was typed first and twice, yet the header has prey then births once: model order, with
  // duplicates dropped.
  ASSERT_EQ(r.status, 0) << r.err;
  const Csv two(r.out);
  EXPECT_EQ(two.header, "time,prey:0,births:0");
  EXPECT_EQ(two.column("prey:0"), whole.column("prey:0"));
  // Equal row counts mean that both runs recorded at the same times, so the columns can be
  // compared row by row.
  ASSERT_EQ(two.rows.size(), whole.rows.size());
  // births = birth*prey with birth 1.1: the function recorded at the same points.
  const std::vector<std::string> births = two.column("births:0"), prey = two.column("prey:0");
  ASSERT_EQ(births.size(), prey.size());
  for (std::size_t i = 0; i < births.size(); ++i)
    EXPECT_NEAR(std::stod(births[i]), 1.1 * std::stod(prey[i]), 1e-12 * std::stod(births[i])) << i;
}

// Unknown names and parameters get different reasons. A parameter such as birth or hunt is refused
// even though the name exists.
TEST(RecordVar, NameThatCannotBeRecordedExitsTwoNamingTheChoices) {
  const struct {
    const char* command;
    const char* name;
    const char* why;
  } cases[] = {
      {"run", "nope", "the model has no variable 'nope'"},
      {"run", "Prey", "the model has no variable 'Prey'"},  // letter case counts
      {"run", "birth", "'birth' is a parameter, which has no chart"},
      {"sweep", "nope", "the model has no variable 'nope'"},
      {"plot", "hunt", "'hunt' is a parameter, which has no chart"},
  };
  for (const auto& c : cases) {
    // prey comes before the bad name, so an accepted choice earlier on the line does not stop the
    // refusal.
    Args args = {c.command, kPredatorPrey, "--record-var", "prey", "--record-var", c.name};
    // Only plot is given an output path. The other commands take none.
    if (std::string(c.command) == "plot") {
      args.push_back("--out");
      args.push_back((fs::temp_directory_path() / "zorvek_record_var.png").string());
    }
    const Result r = run(args);
    EXPECT_EQ(r.status, 2) << c.command << " " << c.name;
    // Nothing reaches stdout, so the refusal happens before any output.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "zorvek " + std::string(c.command) + ": --record-var " + c.name + ": " +
                         c.why + "; the variables it can record are: " + kRecordable + "\n")
        << r.err;
  }
  // A missing value, an empty name and check, which takes no --record-var, all end in a usage exit
  // of 2.
  EXPECT_EQ(run({"run", kPredatorPrey, "--record-var"}).status, 2);
  EXPECT_EQ(run({"run", kPredatorPrey, "--record-var", ""}).status, 2);
  EXPECT_EQ(run({"check", kPredatorPrey, "--record-var", "prey"}).status, 2);
}

// birth=1:2:2 gives two runs. The chosen variables follow model order (pred before eaten) and sit
// between the fixed run, parameter and time columns and the error column.
TEST(RecordVar, SweepColumnsFollowTheChoice) {
  const Result r = run({"sweep", kPredatorPrey, "--end", "1", "--vary", "birth=1:2:2",
                        "--record-var", "eaten", "--record-var", "pred"});
  ASSERT_EQ(r.status, 0) << r.err;
  const Csv table(r.out);
  EXPECT_EQ(table.header, "run,birth,time,pred,eaten,error");
  EXPECT_EQ(table.rows.size(), 2u * 3u);  // two runs, times 0, 0.5 and 1
}

// Each test gets a fresh mkdtemp directory. The error_code overload of remove_all keeps teardown
// from throwing.
class CheckNames : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "zorvek_check_names_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // Binary mode writes the text byte for byte, with no newline translation.
  std::string write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  fs::path dir_;
};

// REC is yes for prey, pred and ratio and no for the other computed names, and '-' for a
// parameter. VALUE gives start values, 'endogen' for computed variables, and the parameter's
// value.
TEST_F(CheckNames, ValuesMarkTheRecordedVariables) {
  const Result r = run({"check", kPredatorPrey, "--values"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("NR  NAME    KIND          REC  VALUE\n"
                       " 0  prey    differential  yes  10.0\n"
                       " 1  pred    differential  yes  10.0\n"
                       " 2  eaten   function      no   endogen\n"
                       " 3  births  function      no   endogen\n"
                       " 4  ratio   substitution  yes  endogen\n"
                       " 5  birth   parameter     -    1.1\n"),
            std::string::npos)
      << r.out;
}

// Only S' and dtime get warnings, in equation order, while plain is not flagged. The exit status
// stays 0, so warnings do not fail check.
TEST_F(CheckNames, WarnsOfNamesNoFormulaCanRead) {
  const std::string model = write("odd.zvm",
                                  "model: names\n"
                                  "equations:\n"
                                  "  x. = -k*x\n"
                                  "  S' = 2*x\n"
                                  "  dtime = x + 1\n"
                                  "  plain = x\n"
                                  "values:\n"
                                  "  x = 1\n"
                                  "  k = 0.5\n"
                                  "record: x, S'\n");
  const Result r = run({"check", model});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "zorvek check: warning: " + model +
                       ": 'S'' can never be read by a formula (a formula does not read it as "
                       "a name)\n"
                       "zorvek check: warning: " +
                       model +
                       ": 'dtime' can never be read by a formula (a formula reads the system "
                       "constant of that name)\n");
  // The search for ':' starts after the path, so a colon inside the path cannot cut the prefix
  // short.
  EXPECT_EQ(r.out.substr(0, r.out.find(':', model.size())), model);  // the summary as ever
  // A model whose names are all readable gets no warning.
  EXPECT_EQ(run({"check", kPredatorPrey}).err, "");
}

}  // namespace
}  // namespace zv::cli
