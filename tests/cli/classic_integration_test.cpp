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

}  // namespace
}  // namespace zv::cli
