// The method and absolute tolerance kept with a model: the readable form names
// them in its options section only when not the default, a .MOD file never, and
// loading a model sets them (England's method when the file names none).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "files/readable_model.h"
#include "model/model_builder.h"
#include "session/random_values.h"
#include "simulation/methods.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(ZV_TEST_DATA_DIR) / ".." / ".." / "examples";

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr std::uint8_t kEngland = 0, kDopri5 = 3, kBdf = 4;

// x. = -k*x with the options section first, so that the settings lines sit at
// known places (line 2 onwards).
std::string decay_text(const std::string& settings) {
  return "options:\n" + settings +
         "  end = 2.0\n"
         "equations:\n"
         "  x. = -k*x\n"
         "values:\n"
         "  x = 1.0\n"
         "  k = 0.5\n";
}

// A session in which a model is loaded, readable or .MOD, over a method and
// tolerance a previous model left.
struct Session {
  std::unique_ptr<ZVDATA> zv = std::make_unique<ZVDATA>();
  std::vector<ReadableFault> faults;

  Session() {
    zv->LANGUAGE = ENGLISH;
    seed_random(*zv, 1);
    zv->GMETHOD = kBdf;  // what the previous model left
    zv->GABSTOL = 1e-3;
  }
  // Loads BYTES; true when the model was taken.
  bool load(std::string_view bytes, bool readable) {
    faults.clear();
    EXPECT_TRUE(begin_model_build(*zv, false));
    if (readable) {
      int more = 0;
      load_readable_bytes(*zv, bytes, faults, more);
    } else {
      ModelLoadInfo info;
      load_model_bytes(*zv, bytes, info);
    }
    const bool ok = zv->GERROR == ERROK || zv->GERROR == IFNOTSTABIL;
    if (ok) {
      accept_built_model(*zv);
    } else {
      discard_built_model(*zv);
    }
    zv->GERROR = ERROK;
    return ok;
  }
  std::string readable() const {
    std::vector<std::string> notes;
    return readable_model_text(*zv, notes);
  }
};

TEST(ModelMethod, EveryExampleWithTheDefaultMethodIsWrittenAgainByteForByte) {
  int seen = 0;
  for (const auto& e : fs::directory_iterator(kExamples)) {
    const bool readable = e.path().extension() == ".zvm";
    if (!readable && e.path().extension() != ".MOD") continue;
    SCOPED_TRACE(e.path().filename().string());
    ++seen;
    const std::string file = read_bytes(e.path());
    Session s;
    ASSERT_TRUE(s.load(file, readable));
    EXPECT_EQ(s.zv->GMETHOD, kEngland);
    EXPECT_EQ(s.zv->GABSTOL, kDefaultAbsTol);
    EXPECT_EQ(readable ? s.readable() : model_file_text(*s.zv), file);
  }
  EXPECT_GE(seen, 20);
}

TEST(ModelMethod, ANonDefaultMethodAndToleranceRoundTripThroughTheReadableForm) {
  struct Case {
    const char* settings;
    std::uint8_t method;
    double abs_tol;
  };
  const Case cases[] = {
      {"  method = dopri5\n  abs_tol = 1e-09\n", kDopri5, 1e-9},
      {"  method = bdf\n", kBdf, kDefaultAbsTol},
      {"  abs_tol = 0.25\n", kEngland, 0.25},
      {"  Abs-Tol = 2.5e-7\n  method = auto\n", 5, 2.5e-7},  // any spelling of the name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    Session s;
    ASSERT_TRUE(s.load(decay_text(c.settings), true));
    EXPECT_EQ(s.zv->GMETHOD, c.method);
    EXPECT_EQ(s.zv->GABSTOL, c.abs_tol);
    // Written back, the settings read again to the same; a second writing is the first.
    const std::string written = s.readable();
    Session again;
    ASSERT_TRUE(again.load(written, true)) << written;
    EXPECT_EQ(again.zv->GMETHOD, c.method);
    EXPECT_EQ(again.zv->GABSTOL, c.abs_tol);
    EXPECT_EQ(again.readable(), written);
    EXPECT_EQ(written.find("method") != std::string::npos, c.method != kEngland) << written;
    EXPECT_EQ(written.find("abs_tol") != std::string::npos, c.abs_tol != kDefaultAbsTol) << written;
  }
}

TEST(ModelMethod, AModelFileThatNamesNoMethodLoadsWithTheDefaults) {
  // The previous model ran with bdf; neither form naming a method keeps that.
  Session readable;
  ASSERT_TRUE(readable.load(decay_text(""), true));
  EXPECT_EQ(readable.zv->GMETHOD, kEngland);
  EXPECT_EQ(readable.zv->GABSTOL, kDefaultAbsTol);
  const std::string mod = model_file_text(*readable.zv);
  Session from_mod;
  ASSERT_TRUE(from_mod.load(mod, false));
  EXPECT_EQ(from_mod.zv->GMETHOD, kEngland);
  EXPECT_EQ(from_mod.zv->GABSTOL, kDefaultAbsTol);
}

TEST(ModelMethod, TheModFileHoldsNoMethodAndConvertingToItSaysSo) {
  Session s;
  ASSERT_TRUE(s.load(decay_text("  method = dopri5\n  abs_tol = 1e-9\n"), true));
  Session plain;
  ASSERT_TRUE(plain.load(decay_text(""), true));
  // An earlier reader may refuse lines past the seventh window line: the .MOD
  // file stays exactly what it is for the default method.
  EXPECT_EQ(model_file_text(*s.zv), model_file_text(*plain.zv));
  std::vector<std::string> notes;
  note_settings_a_mod_file_loses(*s.zv, notes);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_NE(notes[0].find("method = dopri5"), std::string::npos) << notes[0];
  EXPECT_NE(notes[1].find("abs_tol = 1e-09"), std::string::npos) << notes[1];
  notes.clear();
  note_settings_a_mod_file_loses(*plain.zv, notes);
  EXPECT_TRUE(notes.empty());
}

TEST(ModelMethod, BadSettingsAreRefusedAtTheirPlaceAndLeaveTheSessionsMethod) {
  struct Case {
    const char* settings;
    int line, column;
    const char* text;
  };
  const Case cases[] = {
      {"  method = radau\n", 2, 12,
       "unknown method 'radau'; the methods are: england, euler, rk4, dopri5, bdf, auto"},
      {"  method = Dopri5\n", 2, 12, "unknown method 'Dopri5'"},
      {"  abs_tol = -1\n", 2, 13, "abs_tol '-1' is not a positive number"},
      {"  abs_tol = 0\n", 2, 13, "abs_tol '0' is not a positive number"},
      {"  abs_tol = 1e-6x\n", 2, 13, "abs_tol '1e-6x' is not a positive number"},
      {"  abs_tol = inf\n", 2, 13, "abs_tol 'inf' is not a positive number"},
      {"  method = dopri5\n  method = bdf\n", 3, 3, "method"},  // twice
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    Session s;
    EXPECT_FALSE(s.load(decay_text(c.settings), true));
    ASSERT_EQ(s.faults.size(), 1u);
    EXPECT_EQ(s.faults[0].line, c.line);
    EXPECT_EQ(s.faults[0].column, c.column);
    EXPECT_NE(s.faults[0].text.find(c.text), std::string::npos) << s.faults[0].text;
    // A refused model changes nothing of the session's method.
    EXPECT_EQ(s.zv->GMETHOD, kBdf);
    EXPECT_EQ(s.zv->GABSTOL, 1e-3);
  }
}

}  // namespace
}  // namespace zv
