/*
 * Tests the readable text model format against the .MOD form. It checks conversion both ways for
 * the example models, and loading of a hand-written model with defaults. It also checks fault
 * listings with line and column, hidden-state and table expansion, format detection, and the load
 * command. The Loaded helper builds one session from bytes with the matching loader, then accepts
 * or discards the build by its result code. Most tests compare model_file_text outputs, so two
 * models count as equal when their .MOD texts match byte for byte.
 */
#include "files/readable_model.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "commands/model_commands.h"
#include "model/model_builder.h"
#include "model/stack_reader.h"
#include "session/random_values.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

// The examples folder is two levels above the test data folder; each .MOD there has a .zvm twin.
const fs::path kExamples = fs::path(ZV_TEST_DATA_DIR) / ".." / ".." / "examples";

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A session holding one model loaded from BYTES (readable or .MOD) as active.
struct Loaded {
  std::unique_ptr<ZVDATA> zv = std::make_unique<ZVDATA>();
  MSGCODE code = ERROK;
  std::vector<ReadableFault> faults;

  // ENGLISH makes the fault messages English, because the tests compare them literally. The random
  // seed is fixed at 1 before the model is built.
  Loaded(std::string_view bytes, bool readable) {
    zv->LANGUAGE = ENGLISH;
    seed_random(*zv, 1);
    EXPECT_TRUE(begin_model_build(*zv, false));
    if (readable) {
      int more = 0;
      // The count returned in more is not checked here.
      load_readable_bytes(*zv, bytes, faults, more);
    } else {
      ModelLoadInfo info;
      load_model_bytes(*zv, bytes, info);
    }
    code = zv->GERROR;
    // IFNOTSTABIL is accepted like ERROK; any other code discards the build, so no half-built
    // model becomes active.
    if (code == ERROK || code == IFNOTSTABIL) {
      accept_built_model(*zv);
    } else {
      discard_built_model(*zv);
    }
    // GERROR is cleared after being copied to code, so later calls start clean; WITHPOLITICS is
    // then switched on for the session.
    zv->GERROR = ERROK;
    zv->WITHPOLITICS = true;
  }
  bool ok() const { return code == ERROK || code == IFNOTSTABIL; }
  // The faults as "LINE:COLUMN: message", one a line.
  std::string fault_lines() {
    std::string t;
    // An empty file name gives "LINE:COLUMN: message"; the load command's text puts the path and a
    // colon in front instead.
    for (const ReadableFault& f : faults) t += readable_fault_line(*zv, "", f) + "\n";
    return t;
  }
};

std::vector<fs::path> example_models() {
  std::vector<fs::path> models;
  for (const auto& e : fs::directory_iterator(kExamples))
    if (e.path().extension() == ".MOD") models.push_back(e.path());
  // directory_iterator has no set order, so sorting keeps the example order and the trace labels
  // stable between runs.
  std::sort(models.begin(), models.end());
  return models;
}

TEST(ReadableModel, EveryExampleConvertsToReadableAndBackByteForByte) {
  const std::vector<fs::path> models = example_models();
  // Requiring at least ten files keeps an empty or missing examples folder from passing with no
  // checks.
  ASSERT_GE(models.size(), 10u);
  for (const fs::path& p : models) {
    SCOPED_TRACE(p.filename().string());
    const std::string file = read_bytes(p);
    Loaded mod(file, false);
    ASSERT_TRUE(mod.ok());
    std::vector<std::string> notes;
    // An empty notes list means the conversion lost nothing it had to report.
    const std::string readable = readable_model_text(*mod.zv, notes);
    EXPECT_TRUE(notes.empty());
    Loaded back(readable, true);
    ASSERT_TRUE(back.ok()) << back.fault_lines() << readable;
    // A .MOD file, turned into readable text and read back, must write out exactly the original
    // bytes.
    EXPECT_EQ(model_file_text(*back.zv), file);
  }
}

TEST(ReadableModel, EveryExampleHasItsReadableTwinThatMakesTheSameModel) {
  for (const fs::path& p : example_models()) {
    SCOPED_TRACE(p.filename().string());
    fs::path twin = p;
    twin.replace_extension(".zvm");
    ASSERT_TRUE(fs::exists(twin));
    Loaded readable(read_bytes(twin), true);
    ASSERT_TRUE(readable.ok()) << readable.fault_lines();
    // The hand-kept twin must make the same .MOD bytes as the file beside it.
    EXPECT_EQ(model_file_text(*readable.zv), read_bytes(p));
  }
}

// A model written by hand, in any order, with comments, defaults and blanks.
constexpr const char* kHandWritten = R"(# growth with harvest
record: N
values:
  r = 0.5        # per year
  N = 100.0
  h = [0.1&0.3]0.1

options:
  end = 20
  error_limit = 0.0001
equations:
  N. = r*N - h*N
  y = N/2
conditions:
  BIG = N > 150
value changes:
  BIG : N = 100;
)";

TEST(ReadableModel, AHandWrittenModelLoadsWithItsNamedValuesAndDefaults) {
  Loaded m(kHandWritten, true);
  ASSERT_TRUE(m.ok()) << m.fault_lines();
  const MODDESCR& a = m.zv->ACTMOD;
  ASSERT_EQ(a.NOFVAR, 4);  // N, y, then the parameters r and h
  std::int16_t n = -1, r = -1, h = -1;
  ASSERT_TRUE(LOOKVAR(a, "N", n));
  ASSERT_TRUE(LOOKVAR(a, "r", r));
  ASSERT_TRUE(LOOKVAR(a, "h", h));
  // "N = 100.0" sets the start value, and the record: line sets REC.
  EXPECT_EQ(a.VDESCR[n].VSTART.DIG, 100.0);
  EXPECT_TRUE(a.VDESCR[n].REC);
  EXPECT_EQ(a.VDESCR[r].VSTART.DIG, 0.5);
  EXPECT_TRUE(m.zv->LDESCR.ON);
  // A loop text such as [0.1&0.3]0.1 turns the loop on and points REF at the variable it belongs
  // to.
  EXPECT_EQ(m.zv->LDESCR.REF, h);
  EXPECT_EQ(m.zv->SDESCR.TEND.DIG, 20.0);
  EXPECT_EQ(m.zv->SDESCR.ERRRANGE.DIG, 0.0001);
  EXPECT_EQ(m.zv->SDESCR.TSTEP.DIG, 1.0);  // not given: the default
  ASSERT_NE(a.CONDTAB[0], nullptr);
  // "BIG = N > 150" is split into the condition's name and its text.
  EXPECT_EQ(a.CONDTAB[0]->NAME, "BIG");
  EXPECT_EQ(a.CONDTAB[0]->CSTR, "N > 150");
  ASSERT_NE(a.VSTATETAB[0], nullptr);
  EXPECT_EQ(a.VSTATETAB[0]->STATES, "N = 100;");
  // Written and read again it is the same model.
  std::vector<std::string> notes;
  // The model written out as readable text and read again must give the same .MOD text as the one
  // read first.
  Loaded again(readable_model_text(*m.zv, notes), true);
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(model_file_text(*again.zv), model_file_text(*m.zv));
}

// what labels the trace, text is the readable input, and faults is the exact listing expected, one
// fault per line.
struct FaultCase {
  const char* what;
  const char* text;
  const char* faults;
};

// Columns count from 1 in the line as typed, leading blanks included. In "  k = [1&x]0.5" column 7
// is "[", the start of the value. Faults come in line order, and one load reports them all.
const FaultCase kFaults[] = {
    {"a formula error with its position and code",
     "equations:\n  x. = a^b\nvalues:\n  x = 1\n  a = 1\n",
     "2:10: Lexical-Scan Error 47: invalid end of equation at position 4 within the expression\n"},
    {"several mistakes at once",
     "equations:\n  x. = -k*x\n  y = sine(x))\nvalues:\n  x = 1\n  k = 1\n  q = 2\n"
     "  k = 3\noptions:\n  ends = 5\n",
     "3:12: Lexical-Scan Error 47: invalid end of equation at position 7 within the expression\n"
     "8:3: Error 117: given twice (first in line 6): k\n"
     "10:3: Error 117: unknown option name (start, end, record, min-step, max-step, step, "
     "error-limit): ends\n"},
    {"a value for an unused name, a missing value",
     "equations:\n  x. = -k*x\nvalues:\n  x = 1\n  kk = 1\n",
     "2:9: Error 117: no start value for: k\n"
     "5:3: Error 117: a value for a name the equations do not use: kk\n"},
    {"a missing value after the sign", "equations:\n  x. = -x\nvalues:\n  x =\n",
     "4:6: Error 117: missing value: x\n"},
    {"a line outside any section", "x. = 1\n",
     "1:1: Error 117: a line outside any section (model:, equations:, values:, options:, record:, "
     "conditions:, value changes:, equation changes:, windows:)\n"
     "1:1: Lexical-Scan Error 53: no equations (equations:)\n"},
    {"a recorded name the equations lack",
     "equations:\n  x. = -x\nvalues:\n  x = 1\nrecord: x, z\n",
     "5:12: Error 117: a recorded name the equations do not use: z\n"},
    {"a loop that is not valid, at its line",
     "equations:\n  x. = -k*x\nvalues:\n  x = 1\n  k = [1&x]0.5\n",
     "5:7: Error 109: parameter loop error\n"},
    {"a random value that is not valid",
     "equations:\n  x. = -k*x\nvalues:\n  x = 1\n  k = N(1,-1)\n",
     "5:7: Error 123: invalid random parameter\n"},
    {"a table whose x values do not increase, at the point",
     "tables:\n  s = (0, 1), (2, 3), (2, 4)\nequations:\n  y = s(1)\n",
     "2:23: Lexical-Scan Error 54: lookup: x values not strictly increasing: s\n"},
    {"table points that are not points of numbers, and a bad table name",
     "tables:\n  s = (0, 1), (1 2)\n  t = (0, a)\n  exp = (0, 1)\n  u = (0, 1),\n"
     "equations:\n  y = s(1)\n",
     "2:15: Error 117: a table is a list of points (x, y) of numbers, separated by commas: s\n"
     "3:7: Error 117: a table is a list of points (x, y) of numbers, separated by commas: t\n"
     "4:3: Error 117: not a name for a table (a letter, then letters, digits or _; no "
     "function's name): exp\n"
     "5:14: Error 117: a table is a list of points (x, y) of numbers, separated by commas: u\n"},
    {"a table given twice", "tables:\n  s = (0, 1)\n  s = (0, 2)\nequations:\n  y = s(1)\n",
     "3:3: Error 117: given twice (first in line 2): s\n"},
    {"a formula fault after a table call is shown at the call",
     "tables:\n  s = (0, 1), (1, 2)\nequations:\n  y = 2 * s(x) + )\n",
     "4:11: Lexical-Scan Error 42: ) expected at position 6 within the expression\n"},
};

// A model with hidden states saves the equations as typed and the start values of
// all its variables; read back (either form) it is the same model.
TEST(ReadableModel, HiddenStatesAreNotWrittenAsEquations) {
  // smooth and delay3 add hidden states; the test checks that none of them leaks into either file
  // form.
  const std::string text =
      "equations:\n  x. = -k*x\n  y = smooth(x, 2)\n  z = delay3(y, 1)\nvalues:\n  x = 1\n"
      "  k = 0.5\nrecord: x, z\n";
  Loaded m(text, true);
  ASSERT_TRUE(m.ok()) << m.fault_lines();
  const std::string file = model_file_text(*m.zv);
  EXPECT_EQ(file.find("$"), std::string::npos);  // hidden names are never written
  // The two equations that use hidden states are kept as typed, one after the other with CRLF.
  EXPECT_NE(file.find("y = smooth(x, 2)\r\nz = delay3(y, 1)\r\n@@@@"), std::string::npos) << file;
  Loaded back(file, false);
  ASSERT_TRUE(back.ok());
  // Reading the .MOD form rebuilds the same hidden equations from the typed text, so the counts
  // match.
  EXPECT_EQ(back.zv->ACTMOD.equation_count(), m.zv->ACTMOD.equation_count());
  EXPECT_EQ(model_file_text(*back.zv), file);
  std::vector<std::string> notes;
  const std::string readable = readable_model_text(*back.zv, notes);
  // The readable form names no hidden state either.
  EXPECT_EQ(readable.find("$"), std::string::npos) << readable;
  Loaded again(readable, true);
  ASSERT_TRUE(again.ok()) << again.fault_lines();
  EXPECT_EQ(model_file_text(*again.zv), file);
}

// A table defined once is read by name wherever a formula calls it, inner calls
// included; the .MOD form holds the lookup calls it stands for.
TEST(ReadableModel, NamedTablesBecomeLookups) {
  // twice is both a table and a parameter with value 7, and season is also called inside twice's
  // call.
  const std::string text =
      "tables:\n  season = (0, 1.0), (6, 3.0), (11, 0.5)\n  twice = (-1, -2), (1, 2)\n"
      "equations:\n  p. = season(mod(acttime, 12)) - p\n  q = twice (season(3)) + twice\n"
      "values:\n  p = 1\n  twice = 7\n";
  Loaded m(text, true);
  ASSERT_TRUE(m.ok()) << m.fault_lines();
  // Each table call becomes lookup(argument, x1, y1, x2, y2, ...) with the points in order.
  EXPECT_EQ(m.zv->ACTMOD.DGLTAB[0].view(),
            "p. = lookup(mod(acttime, 12), 0, 1.0, 6, 3.0, 11, 0.5) - p");
  // The inner call is expanded inside the outer one; "twice (" with a blank is still a call, while
  // the bare "+ twice" stays the parameter.
  EXPECT_EQ(m.zv->ACTMOD.DGLTAB[1].view(),
            "q = lookup(lookup(3, 0, 1.0, 6, 3.0, 11, 0.5), -1, -2, 1, 2) + twice");
  // A name used as a table and as a parameter keeps both meanings.
  std::int16_t idx = -1;
  EXPECT_TRUE(LOOKVAR(m.zv->ACTMOD, "twice", idx));
}

TEST(ReadableModel, MistakesAreReportedTogetherWithLineAndColumn) {
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(c.what);
    // Every case must fail, list exactly its faults, and leave no records on the heap after the
    // discard.
    Loaded m(c.text, true);
    EXPECT_FALSE(m.ok());
    EXPECT_EQ(m.fault_lines(), c.faults);
    EXPECT_EQ(m.zv->HEAP.live(), 0);
  }
}

TEST(ReadableModel, TheFormatIsChosenByExtensionOrElseByContent) {
  // The extension check ignores letter case and any folder part.
  EXPECT_TRUE(is_readable_model_name("a/b.zvm"));
  EXPECT_TRUE(is_readable_model_name("B.ZVM"));
  EXPECT_FALSE(is_readable_model_name("b.MOD"));
  EXPECT_FALSE(looks_readable(read_bytes(kExamples / "logistic.MOD")));
  EXPECT_TRUE(looks_readable(kHandWritten));
  // "Zoo" as an equation's name does not make a .MOD file.
  EXPECT_TRUE(looks_readable("Zoo. = 1"));
}

TEST(ReadableModel, TheLoadCommandReadsAReadableFileAndNamesItsFaults) {
  const fs::path dir = fs::temp_directory_path() / ("zv_readable_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string good = (dir / "good.zvm").string(), bad = (dir / "bad.zvm").string();
  // Each temporary ofstream is closed at the end of its statement, so both files are complete
  // before they are loaded.
  std::ofstream(good) << kHandWritten;
  std::ofstream(bad) << "equations:\n  x. = a^b\n";
  ZVDATA zv;
  zv.LANGUAGE = ENGLISH;
  const LoadOutcome ok = load_model_command(zv, good);
  EXPECT_TRUE(ok.loaded);
  EXPECT_EQ(zv.ACTMOD.NOFVAR, 4);
  const LoadOutcome refused = load_model_command(zv, bad);
  EXPECT_FALSE(refused.loaded);
  // The formula fault in the bad file is reported as PASNOEND.
  EXPECT_EQ(refused.code, PASNOEND);
  EXPECT_EQ(load_outcome_text(zv, refused),
            bad +
                ":2:10: Lexical-Scan Error 47: invalid end of equation at position 4 within "
                "the expression\n");
  EXPECT_EQ(zv.ACTMOD.NOFVAR, 4);  // the model loaded before stays
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zv
