// The classic switches reproduce results made before functions and substitutions
// were computed at every stage and before runs ended on their end time: the CSV
// files in tests/data/classic were written by the program of that time (`zorvek run
// MODEL --seed 7`), and the same runs with both switches must give them byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "cli/commands.h"

namespace zv::cli {
namespace {

const std::string kData = std::string(ZV_TEST_DATA_DIR) + "/";
const std::string kExamples = kData + "../../examples/";

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The CSV of `zorvek run MODEL --seed 7` with EXTRA options; status 0 expected.
std::string run_csv(const std::string& model, const Args& extra) {
  Args args = {"run", model, "--seed", "7"};
  args.insert(args.end(), extra.begin(), extra.end());
  std::ostringstream out, err;
  EXPECT_EQ(run_cli(args, out, err), 0) << model << ": " << err.str();
  return out.str();
}

struct Case {
  const char* model;       // path below the source folder
  const char* golden;      // file in tests/data/classic
  bool reads_auxiliaries;  // a derivative reads a function or a substitution
};

const Case kCases[] = {
    {"examples/drug_dose.MOD", "drug_dose.csv", false},
    {"examples/growth_loop.MOD", "growth_loop.csv", false},
    {"examples/inventory.MOD", "inventory.csv", false},
    {"examples/logistic.MOD", "logistic.csv", false},
    {"examples/oscillator.MOD", "oscillator.csv", false},
    {"examples/predator_prey.MOD", "predator_prey.csv", true},
    {"examples/random_decay.MOD", "random_decay.csv", false},
    {"examples/sir_epidemic.MOD", "sir_epidemic.csv", true},
    {"examples/thermostat.MOD", "thermostat.csv", true},
    {"tests/data/classic/auxiliaries.MOD", "auxiliaries.csv", true},
};

TEST(ClassicIntegration, BothSwitchesReproduceEarlierResultsByteForByte) {
  for (const Case& c : kCases) {
    const std::string golden = file_bytes(kData + "classic/" + c.golden);
    ASSERT_FALSE(golden.empty()) << c.golden;
    EXPECT_EQ(run_csv(kData + "../../" + c.model, {"--classic-integration", "--classic-end-time"}),
              golden)
        << c.model;
  }
}

TEST(ClassicIntegration, WithoutTheSwitchModelsReadingAuxiliariesChange) {
  for (const Case& c : kCases) {
    if (!c.reads_auxiliaries) continue;
    const std::string golden = file_bytes(kData + "classic/" + c.golden);
    // Only the end-time rule of the classic pair: the stages make the difference.
    EXPECT_NE(run_csv(kData + "../../" + c.model, {"--classic-end-time"}), golden) << c.model;
  }
}

TEST(ClassicIntegration, TheClassicSwitchReproducesEveryEarlierResult) {
  for (const Case& c : kCases) {
    const std::string golden = file_bytes(kData + "classic/" + c.golden);
    EXPECT_EQ(run_csv(kData + "../../" + c.model, {"--classic"}), golden) << c.model;
  }
}

// Results of the earlier rules for random start values of states, the recording grid
// and difference equations, written by the program of that time (`zorvek run MODEL
// --seed 7` with the options below). Their switch, and --classic, give them again;
// without it the sound rules give other numbers.
struct RuleCase {
  const char* model;   // path below the source folder
  const char* golden;  // file in tests/data/classic
  Args options;
  const char* rule;  // the switch that keeps the earlier rule
  // --classic gives it too: the older end of a run and integration change nothing here.
  bool all_classic;
};

const RuleCase kRuleCases[] = {
    {"tests/data/classic/random_state.MOD", "random_state.csv", {}, "--classic-random-state", true},
    {"tests/data/classic/difference.MOD", "difference.csv", {}, "--classic-difference", true},
    {"examples/logistic.MOD",
     "logistic_grid.csv",
     {"--record", "0.6896551724137931", "--end", "20"},
     "--classic-record-grid",
     false},
};

TEST(ClassicIntegration, EachNewRuleHasItsClassicSwitch) {
  for (const RuleCase& c : kRuleCases) {
    SCOPED_TRACE(c.rule);
    const std::string golden = file_bytes(kData + "classic/" + c.golden);
    ASSERT_FALSE(golden.empty()) << c.golden;
    const std::string model = kData + "../../" + c.model;
    Args with = c.options;
    with.push_back(c.rule);
    EXPECT_EQ(run_csv(model, with), golden);
    Args all = c.options;
    all.push_back("--classic");
    if (c.all_classic) {
      EXPECT_EQ(run_csv(model, all), golden);
    }
    EXPECT_NE(run_csv(model, c.options), golden);
  }
}

TEST(ClassicIntegration, GridAndDifferenceTogetherNeedBothSwitches) {
  // 3 * 0.3 is not 0.9: the earlier grid recorded 0.8999999999999999 for the end
  // time, and the difference equations read the start of the last step.
  const std::string golden = file_bytes(kData + "classic/difference_grid.csv");
  const std::string model = kData + "classic/difference.MOD";
  const Args grid = {"--record", "0.3", "--end", "0.9"};
  Args both = grid;
  both.insert(both.end(), {"--classic-record-grid", "--classic-difference"});
  EXPECT_EQ(run_csv(model, both), golden);
  Args only_grid = grid;
  only_grid.push_back("--classic-record-grid");
  EXPECT_NE(run_csv(model, only_grid), golden);
  const std::string sound = run_csv(model, grid);
  EXPECT_NE(sound.find("\n0.9,"), std::string::npos) << sound;
}

}  // namespace
}  // namespace zv::cli
