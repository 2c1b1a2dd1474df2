// The Simulation menu driven as a user drives it: options, Start with Halt and
// Change Value during the run, the interrupt dialog, the two switches.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../common/test_model.h"
#include "commands/model_commands.h"
#include "frame_fixture.h"
#include "model/model_builder.h"
#include "ui/command_ids.h"
#include "ui/menu_state.h"
#include "ui/simulation_dialogs.h"

namespace zv::ui {
namespace {

using platform::headless::HeadlessDialog;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using testing_support::set_start;
using testing_support::var;

class SimulationCommandTest : public testing::FrameTest {
 protected:
  // A real model, short options, and the frame as loading it leaves the menu.
  void open_model(std::initializer_list<const char*> equations) {
    // The model is defined before the frame starts; MODELACTIV and CHECKMENUITEMS then bring the
    // menus to their state after a load.
    testing_support::define_model(zv, equations);
    INITSIMDESCR(zv.SDESCR);
    // TEND = 2 with a step of 0.5 keeps each run to four steps.
    zv.SDESCR.TEND.DIG = 2;
    zv.SDESCR.MAXSTEP.DIG = 0.5;
    zv.SDESCR.STEP.DIG = 0.5;
    start_frame();
    MODELACTIV(frame.ui(), zv);
    frame.CHECKMENUITEMS();
  }

  // Calls `act` at every pump of the run until it answers true.
  void during_run(std::function<bool()> act) {
    // The callback holds only a weak_ptr to itself, so posting itself again makes no ownership
    // cycle; keep_ holds the strong reference, which keeps lock() working for the whole test.
    auto step = std::make_shared<std::function<void()>>();
    *step = [this, act, weak = std::weak_ptr<std::function<void()>>(step)] {
      if (act()) return;
      if (auto again = weak.lock()) hp.post(*again);
    };
    keep_.push_back(step);
    hp.post(*step);
  }

  // Every value of the chart named `name`, in order.
  std::vector<double> chart_values(std::string_view name) {
    std::vector<double> out;
    // Charts form a chain from TABANKER through NEXT and are matched by name prefix, so "x" finds
    // "x:0"; only the first match is read.
    for (TABPTRTYPE t = zv.CHARTS.TABANKER; t; t = t->NEXT) {
      if (t->NAME.view().substr(0, name.size()) != name) continue;
      BlockCursor c = BlockCursor::values(*t);
      // The cursor hands out values one at a time until next() returns false.
      for (double v = 0; c.next(v);) out.push_back(v);
      break;
    }
    return out;
  }

  // Needs at least one message box; back() on an empty list is undefined.
  const std::string& last_box() const { return hp.message_boxes().back().text; }

  // Loads a model file of the test data as the Load command does, and shows it.
  void open_file(const std::string& name) {
    // Model files are read from the cli folder of the test data directory.
    const LoadOutcome lo = load_model_command(zv, std::string(ZV_TEST_DATA_DIR) + "/cli/" + name);
    ASSERT_TRUE(lo.loaded) << name;
    start_frame();
    MODELACTIV(frame.ui(), zv);
    frame.CHECKMENUITEMS();
  }

  // The names of all charts, in chain order.
  std::vector<std::string> chart_names() const {
    std::vector<std::string> out;
    for (TABPTRTYPE t = zv.CHARTS.TABANKER; t; t = t->NEXT) out.emplace_back(t->NAME.view());
    return out;
  }

  // Keeps every during_run callback alive for as long as the fixture lives.
  std::vector<std::shared_ptr<std::function<void()>>> keep_;
};

// ---- Options ----

struct OptionCase {
  const char* values[7];  // Start, End, Record, Minimal, Maximal, Start step, Max. Error
  MSGCODE refused_with;   // ERROK when accepted
};

const OptionCase kOptionCases[] = {
    {{"0", "10", "1", "0.001", "0.1", "0.01", "0.0001"}, ERROK},
    {{"0", "10", "0.05", "0.001", "0.1", "0.01", "0.0001"}, SIMTAPEMAX},
    {{"0", "10", "1", "0.001", "0.1", "0.2", "0.0001"}, SIMSTARTMAX},
    {{"0", "10", "1", "0.01", "0.1", "0.001", "0.0001"}, SIMSTARTMIN},
    {{"0", "10", "1", "0.2", "0.1", "0.1", "0.0001"}, SIMMAXMIN},
    {{"5", "5", "1", "0.001", "0.1", "0.01", "0.0001"}, SIMSTARTEND},
    {{"0", "10", "-1", "0.001", "0.1", "0.01", "0.0001"}, SIMNEGVALUES},
    {{"0", "10", "1", "0.001", "0.1", "0.01", "0"}, SIMERANGE},
    {{"0", "10", "0", "0", "0", "0", "0.0001"}, ERROK},
};

TEST_F(SimulationCommandTest, OptionsAreCheckedInOrderAndTakenOnlyWhenValid) {
  open_model({"x. = 1"});
  for (const OptionCase& c : kOptionCases) {
    // Accepted values carry over into later cases, so each case compares with its own snapshot.
    const SIMDESCRTYPE before = zv.SDESCR;
    const std::size_t boxes = hp.message_boxes().size();
    int end_code = -2;
    hp.on_dialog("SIMULATION OPTIONS", [&](HeadlessDialog& d) {
      // Relies on the seven edit controls having consecutive ids from OPT_TSTART, in the order of
      // values.
      for (int i = 0; i < 7; ++i) d.type(OPT_TSTART + i, c.values[i]);
      d.click(OPT_OK);
      end_code = d.end_code();
    });
    ASSERT_TRUE(hp.choose_menu(SI_OPTIONS));
    SCOPED_TRACE(c.values[2]);
    if (c.refused_with == ERROK) {
      EXPECT_EQ(end_code, 0);
      EXPECT_EQ(hp.message_boxes().size(), boxes);
      EXPECT_DOUBLE_EQ(zv.SDESCR.TEND.DIG, std::stod(c.values[1]));
      EXPECT_DOUBLE_EQ(zv.SDESCR.ERRRANGE.DIG, std::stod(c.values[6]));
    } else {
      EXPECT_EQ(end_code, -1);  // still open after OK
      ASSERT_EQ(hp.message_boxes().size(), boxes + 1);
      // Refusal boxes carry the message code framed as " <code> : ".
      EXPECT_THAT(last_box(), HasSubstr(" " + std::to_string(c.refused_with) + " : "));
      EXPECT_EQ(zv.SDESCR.TSTEP.DIG, before.TSTEP.DIG);
      EXPECT_EQ(zv.SDESCR.TEND.DIG, before.TEND.DIG);
    }
  }
  EXPECT_FALSE(zv.GMODAL);
  // The working copy in DPTR exists only while the dialog is open.
  EXPECT_EQ(zv.DPTR, nullptr);  // the working copy is gone after OK and Cancel
}

TEST_F(SimulationCommandTest, OptionsShowValuesInTheirTypedStyle) {
  open_model({"x. = 1"});
  zv.SDESCR.ERRRANGE = {0.00025, 1, 1, true};
  // TEND with the style fields 3, 2, false is shown as "12.50"; typing "4.000" changes only the
  // number and keeps the 3.
  zv.SDESCR.TEND = {12.5, 3, 2, false};
  hp.on_dialog("SIMULATION OPTIONS", [](HeadlessDialog& d) {
    EXPECT_EQ(d.caption(), "Simulation Options");
    EXPECT_EQ(d.text(OPT_TEND), "12.50");
    EXPECT_DOUBLE_EQ(std::stod(d.text(OPT_ERRRANGE)), 0.00025);
    // Each edit field accepts at most 16 characters.
    EXPECT_EQ(d.control(OPT_TSTART)->limit, 16);
    d.type(OPT_TEND, "4.000");
    d.click(OPT_OK);
  });
  hp.choose_menu(SI_OPTIONS);
  EXPECT_DOUBLE_EQ(zv.SDESCR.TEND.DIG, 4.0);
  EXPECT_EQ(zv.SDESCR.TEND.NK, 3);
  EXPECT_DOUBLE_EQ(zv.SDESCR.ERRRANGE.DIG, 0.00025);  // re-read as shown
}

// Reading stops at the first field it cannot parse, which gets the focus with its text selected.
// The box shows the bad text after two blanks, and Cancel keeps the old end.
TEST_F(SimulationCommandTest, UnreadableFieldStopsReadingAndIsSelected) {
  open_model({"x. = 1"});
  const SIMDESCRTYPE before = zv.SDESCR;
  hp.on_dialog("SIMULATION OPTIONS", [](HeadlessDialog& d) {
    d.type(OPT_TEND, "abc");
    d.type(OPT_TSTEP, "-1");  // would be refused too, but is never read
    d.click(OPT_OK);
    EXPECT_TRUE(d.is_open());
    EXPECT_EQ(d.focus(), OPT_TEND);
    EXPECT_TRUE(d.control(OPT_TEND)->text_selected);
    d.click(OPT_CANCEL);
  });
  hp.choose_menu(SI_OPTIONS);
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  EXPECT_THAT(last_box(), EndsWith("  abc"));
  EXPECT_EQ(hp.message_boxes()[0].icon, platform::MessageIcon::STOP);
  EXPECT_EQ(zv.SDESCR.TEND.DIG, before.TEND.DIG);
}

// The two check boxes change the switches when clicked, so leaving with Escape keeps the changes.
TEST_F(SimulationCommandTest, SwitchesInTheDialogActAtOnceAndStayAfterCancel) {
  open_model({"x. = 1"});
  zv.GRCHECK = true;
  zv.GRELATIV = true;
  hp.on_dialog("SIMULATION OPTIONS", [](HeadlessDialog& d) {
    EXPECT_TRUE(d.is_checked(OPT_RANGECHECK));
    d.click(OPT_RANGECHECK);
    d.click(OPT_RELATIVE);
    EXPECT_FALSE(d.is_checked(OPT_RELATIVE));
    d.press_escape();
  });
  hp.choose_menu(SI_OPTIONS);
  EXPECT_FALSE(zv.GRCHECK);
  EXPECT_FALSE(zv.GRELATIV);
}

// A 32 equation model is built through begin_model_build, build_model and accept_built_model.
// select() toggles a mark: the first call unmarks variable 0, the loop marks 0..30, and the 32nd
// mark, for variable 31, is refused because only 31 may be recorded.
TEST_F(SimulationCommandTest, RecordedVariablesFollowTheSelectionUpToThirtyOne) {
  std::vector<std::string> texts;
  for (int i = 0; i < 32; ++i) texts.push_back("v" + std::to_string(i) + ". = 1");
  ASSERT_TRUE(begin_model_build(zv, false));
  for (int i = 0; i < 32; ++i) zv.DPTR->DGLTAB[i] = texts[i];
  ASSERT_EQ(build_model(zv, *zv.DPTR).code, ERROK);
  accept_built_model(zv);
  INITSIMDESCR(zv.SDESCR);
  start_frame();
  zv.ACTMOD.VDESCR[0].REC = true;
  hp.on_dialog("SIMULATION OPTIONS", [](HeadlessDialog& d) {
    ASSERT_EQ(d.lines(OPT_RECORDED).size(), 32u);
    EXPECT_EQ(d.control(OPT_RECORDED)->marked[0], true);
    d.select(OPT_RECORDED, 0);  // unmark the first, then mark all
    for (int i = 0; i < 32; ++i) d.select(OPT_RECORDED, i);
    d.click(OPT_OK);
  });
  hp.choose_menu(SI_OPTIONS);
  int recorded = 0;
  for (int i = 0; i < 32; ++i) recorded += zv.ACTMOD.VDESCR[i].REC ? 1 : 0;
  EXPECT_EQ(recorded, 31);
  EXPECT_TRUE(zv.ACTMOD.VDESCR[0].REC);
  EXPECT_FALSE(zv.ACTMOD.VDESCR[31].REC);
}

// Cancel discards the edited record mark, frees the working copy and points GMOD back at ACTMOD.
TEST_F(SimulationCommandTest, CancelLeavesTheModelAsItWas) {
  open_model({"x. = 1", "f = 2*x"});
  zv.ACTMOD.VDESCR[var(zv, "f")].REC = false;
  hp.on_dialog("SIMULATION OPTIONS", [&](HeadlessDialog& d) {
    d.select(OPT_RECORDED, var(zv, "f"));
    d.click(OPT_CANCEL);
  });
  hp.choose_menu(SI_OPTIONS);
  EXPECT_FALSE(zv.ACTMOD.VDESCR[var(zv, "f")].REC);
  EXPECT_EQ(zv.DPTR, nullptr);
  EXPECT_EQ(zv.GMOD, &zv.ACTMOD);
}

// f = 1/x cannot be computed at the start value, so OK shows a STOP box and opens the dialog
// again. The two handlers serve the first and second openings in turn, and the error code is
// cleared afterwards.
TEST_F(SimulationCommandTest, FailingStartValuesShowTheMessageAndReopenTheDialog) {
  open_model({"x. = 1", "f = 1/x"});
  int opened = 0;
  hp.on_dialog("SIMULATION OPTIONS", [&](HeadlessDialog& d) {
    ++opened;
    d.click(OPT_OK);
  });
  hp.on_dialog("SIMULATION OPTIONS", [&](HeadlessDialog& d) {
    ++opened;
    d.click(OPT_CANCEL);
  });
  hp.choose_menu(SI_OPTIONS);
  EXPECT_EQ(opened, 2);
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  EXPECT_EQ(hp.message_boxes()[0].icon, platform::MessageIcon::STOP);
  EXPECT_EQ(zv.GERROR, ERROK);
  EXPECT_EQ(zv.DPTR, nullptr);
}

// ---- Start ----

TEST_F(SimulationCommandTest, StartSwitchesMenuAndCursorForTheRunAndReports) {
  // While the run goes on, Start, Options, Load, Quit and chart saving are grayed, Halt and Change
  // Value are enabled, and the cursor is an hourglass. Afterwards one beep and one end box come,
  // the menus return, and one chart exists.
  open_model({"x. = 1"});
  zv.ACTMOD.VDESCR[var(zv, "x")].REC = true;
  ASSERT_TRUE(hp.item_enabled(SI_GO));
  ASSERT_FALSE(hp.item_enabled(CH_SAVE));
  bool seen = false;
  during_run([&] {
    seen = true;
    EXPECT_EQ(zv.SIMMODE, RUNNING);
    EXPECT_EQ(hp.cursor(), platform::CursorShape::HOURGLASS);
    EXPECT_TRUE(hp.item_enabled(RU_STOP));
    EXPECT_TRUE(hp.item_enabled(RU_CHVAL));
    for (int id : {SI_GO, SI_OPTIONS, MO_LOAD, MO_QUIT, IF_COND, CH_SAVE})
      EXPECT_FALSE(hp.item_enabled(id)) << id;
    // Range check stays available during a run; RangeCheckCanBeSwitchedDuringARun toggles it
    // there.
    EXPECT_TRUE(hp.item_enabled(RU_RANGE));
    return true;
  });
  const int beeps = hp.beeps();
  ASSERT_TRUE(hp.choose_menu(SI_GO));
  EXPECT_TRUE(seen);
  EXPECT_EQ(zv.SIMMODE, INACTIVE);
  EXPECT_EQ(hp.cursor(), platform::CursorShape::ARROW);
  EXPECT_EQ(hp.beeps(), beeps + 1);
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  EXPECT_THAT(last_box(), HasSubstr("Simulation End\r\rDuration : "));
  EXPECT_EQ(hp.message_boxes()[0].icon, platform::MessageIcon::INFORMATION);
  EXPECT_FALSE(hp.item_enabled(RU_STOP));
  EXPECT_FALSE(hp.item_enabled(RU_CHVAL));
  for (int id : {SI_GO, SI_OPTIONS, MO_LOAD, CH_SAVE, CH_DEL, CO_SIM})
    EXPECT_TRUE(hp.item_enabled(id)) << id;
  EXPECT_EQ(zv.CHARTS.GCHARTS, 1);
  EXPECT_FALSE(hp.item_enabled(IF_VAL));  // no condition and no policy
}

// Loops k over 1..3 and halts once the second run is counting, so two runs' charts remain and the
// end box reports the interrupt.
TEST_F(SimulationCommandTest, HaltDuringTheSecondLoopRunEndsTheLoop) {
  open_model({"x. = k"});
  zv.ACTMOD.VDESCR[var(zv, "x")].REC = true;
  zv.LDESCR.ON = true;
  zv.LDESCR.REF = static_cast<std::int16_t>(var(zv, "k"));
  zv.LDESCR.LSTART.DIG = 1;
  zv.LDESCR.LEND.DIG = 3;
  zv.LDESCR.LSTEP.DIG = 1;
  during_run([&] {
    if (zv.SDESCR.SCOUNT < 2) return false;
    EXPECT_TRUE(hp.choose_menu(RU_STOP));
    EXPECT_FALSE(hp.item_enabled(RU_STOP));  // Halt grays itself at once
    return true;
  });
  hp.choose_menu(SI_GO);
  EXPECT_EQ(zv.CHARTS.GCHARTS, 2);
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  EXPECT_THAT(last_box(), HasSubstr("Simulation End, user interrupt\r\rDuration : "));
  EXPECT_EQ(zv.SIMMODE, INACTIVE);
}

// With x. = 1 and a step of 0.5, x reaches 1 at t = 1 and f divides by zero there. The box names f
// with a STOP icon, the error is cleared, and Start is enabled again.
TEST_F(SimulationCommandTest, ArithmeticErrorIsReportedWithTheName) {
  open_model({"x. = 1", "f = 1/(1-x)"});
  hp.choose_menu(SI_GO);
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  EXPECT_THAT(last_box(), HasSubstr(", while calculating [f] !\r\rDuration : "));
  EXPECT_EQ(hp.message_boxes()[0].icon, platform::MessageIcon::STOP);
  EXPECT_EQ(zv.GERROR, ERROK);
  EXPECT_TRUE(hp.item_enabled(SI_GO));
}

// A loop over p = 1, 2, 3 whose run with p = 2 ends with error 60 after a skip
// statement: the loop goes on, and only the skipped run's charts may go.
class SkipStatementTest
    : public SimulationCommandTest,
      public ::testing::WithParamInterface<std::pair<const char*, std::vector<std::string>>> {};

// In both files the run with p = 2 fails; skip_chart keeps its charts x:1 and f:1, and
// skip_no_chart drops them. In both cases the end box reports a normal end.
TEST_P(SkipStatementTest, LetsTheLoopGoOnAfterAFailedRun) {
  open_file(GetParam().first);
  hp.choose_menu(SI_GO);
  EXPECT_EQ(chart_names(), GetParam().second);
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  EXPECT_THAT(last_box(), HasSubstr("Simulation End\r\rDuration : "));
  EXPECT_EQ(zv.GERROR, ERROK);
}

INSTANTIATE_TEST_SUITE_P(SkipChartAndSkipNoChart, SkipStatementTest,
                         ::testing::Values(
                             std::pair<const char*, std::vector<std::string>>{
                                 "loop_skip_chart.MOD", {"x:0", "f:0", "x:1", "f:1", "x:2", "f:2"}},
                             std::pair<const char*, std::vector<std::string>>{
                                 "loop_skip_no_chart.MOD", {"x:0", "f:0", "x:2", "f:2"}}));

// A repeat statement repeats a run that ended with an error until the user halts.
TEST_F(SimulationCommandTest, RepeatStatementRepeatsFailedRunsUntilHalt) {
  // The failing run repeats until Halt comes at the third count, leaving three runs' charts.
  open_file("repeat_after_error.MOD");
  during_run([&] {
    if (zv.SDESCR.SCOUNT < 3) return false;
    EXPECT_TRUE(hp.choose_menu(RU_STOP));
    return true;
  });
  hp.choose_menu(SI_GO);
  EXPECT_EQ(zv.SDESCR.SCOUNT, 3);
  EXPECT_EQ(chart_names(), (std::vector<std::string>{"x:0", "f:0", "x:1", "f:1", "x:2", "f:2"}));
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  EXPECT_THAT(last_box(), HasSubstr("Simulation End, user interrupt\r\rDuration : "));
}

// Once x reaches 1 at t = 1, the interrupt dialog lists one "name = value" line per variable.
// Changing the function f is refused with code 110; x is set to 100 after "zz" is refused, and
// Continue resumes. x then ends at 100 + (4 - 1) = 103, and the boxes are the 110 refusal, the
// "zz" refusal and the end report.
TEST_F(SimulationCommandTest, ChangeValueDuringTheRunContinuesFromTheNewValue) {
  open_model({"x. = 1", "f = 2*x"});
  zv.ACTMOD.VDESCR[var(zv, "x")].REC = true;
  zv.SDESCR.TEND.DIG = 4;
  const int xi = var(zv, "x");
  const int fi = var(zv, "f");
  hp.on_dialog("SIMINT", [&](HeadlessDialog& d) {
    EXPECT_EQ(d.caption(), "Simulation Interrupt");
    ASSERT_EQ(d.lines(INT_VALUES).size(), static_cast<std::size_t>(zv.ACTMOD.NOFVAR));
    EXPECT_EQ(d.lines(INT_VALUES)[xi], "x = 1.0");
    d.select(INT_VALUES, fi);
    d.click(INT_CHANGE);  // a function: refused with 110, no value dialog
    d.select(INT_VALUES, xi);
    d.click(INT_CHANGE);
    EXPECT_EQ(d.lines(INT_VALUES)[xi], "x = 100.0");
    d.click(INT_CONTINUE);
  });
  hp.on_dialog("VALCHANGE", [](HeadlessDialog& d) {
    EXPECT_EQ(d.text(VAL_NAME), "x");
    EXPECT_EQ(d.text(VAL_EDIT), "1.000");
    d.type(VAL_EDIT, "zz");
    d.click(VAL_OK);  // refused, stays open
    EXPECT_TRUE(d.is_open());
    d.type(VAL_EDIT, "100");
    d.click(VAL_OK);
  });
  during_run([&] {
    if (zv.ACTMOD.SHOLD[xi] < 1.0) return false;
    EXPECT_TRUE(hp.choose_menu(RU_CHVAL));
    return true;
  });
  hp.choose_menu(SI_GO);
  ASSERT_GE(hp.dialogs().size(), 2u);
  EXPECT_EQ(hp.dialogs()[0].template_name, "SIMINT");
  EXPECT_EQ(hp.dialogs()[1].template_name, "VALCHANGE");
  ASSERT_GE(hp.message_boxes().size(), 3u);
  EXPECT_THAT(hp.message_boxes()[0].text, HasSubstr(" 110 : "));
  const std::vector<double> x = chart_values("x");
  ASSERT_FALSE(x.empty());
  EXPECT_NEAR(x.back(), 100.0 + 4.0 - 1.0, 1e-6);
  EXPECT_THAT(last_box(), HasSubstr("Simulation End\r\r"));  // Continue does not halt
}

// The broadcast opens the interrupt dialog as the function bar does, and End halts the run long
// before x could reach TEND = 100.
TEST_F(SimulationCommandTest, InterruptEndHaltsTheRun) {
  open_model({"x. = 1"});
  zv.SDESCR.TEND.DIG = 100;
  hp.on_dialog("SIMINT", [](HeadlessDialog& d) { d.click(INT_END); });
  during_run([&] {
    hp.broadcast_message(frame.ui().WM_VALCHANGE, 0, 0);  // the function bar's Interrupt
    return true;
  });
  hp.choose_menu(SI_GO);
  EXPECT_THAT(last_box(), HasSubstr(", user interrupt"));
  EXPECT_LT(zv.ACTMOD.SHOLD[var(zv, "x")], 50.0);
}

// RCHANGE opens the interrupt dialog only while a run is going on.
TEST_F(SimulationCommandTest, ChangeValueOutsideARunOpensNothing) {
  open_model({"x. = 1"});
  frame.RCHANGE();
  EXPECT_TRUE(hp.dialogs().empty());
}

// SIMMODE is set to RUNNING by hand, so RCHANGE opens the dialog with no run. The loop variable k
// is listed with brackets; double-clicking it is refused with 111 and opens no value dialog, and
// End leaves SIMMODE at USERSTOP.
TEST_F(SimulationCommandTest, LoopVariableAndRandomValuesCannotBeChanged) {
  open_model({"x. = k"});
  zv.LDESCR.ON = true;
  zv.LDESCR.REF = static_cast<std::int16_t>(var(zv, "k"));
  zv.LDESCR.LSTART.DIG = 1;
  zv.LDESCR.LEND.DIG = 1;
  zv.LDESCR.LSTEP.DIG = 1;
  zv.SIMMODE = RUNNING;
  hp.on_dialog("SIMINT", [&](HeadlessDialog& d) {
    EXPECT_THAT(d.lines(INT_VALUES)[var(zv, "k")], HasSubstr("k = ["));
    d.double_click(INT_VALUES, var(zv, "k"));
    d.click(INT_END);
  });
  frame.RCHANGE();
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  EXPECT_THAT(last_box(), HasSubstr(" 111 : "));
  EXPECT_EQ(zv.SIMMODE, USERSTOP);
  EXPECT_EQ(hp.dialogs().size(), 1u);
}

// ---- Switches ----

TEST_F(SimulationCommandTest, RangeCheckAndErrorRelativeToggleWithTheirMarks) {
  open_model({"x. = 1"});
  struct Case {
    int id;
    bool ZVDATA::*flag;
  };
  // Member pointers let one loop check both switches: each choice flips the flag and its check
  // mark, and a second choice restores the flag.
  for (const Case& c : {Case{RU_RANGE, &ZVDATA::GRCHECK}, Case{RU_RELATIV, &ZVDATA::GRELATIV}}) {
    const bool before = zv.*c.flag;
    EXPECT_EQ(hp.item_checked(c.id), before);
    ASSERT_TRUE(hp.choose_menu(c.id));
    EXPECT_EQ(zv.*c.flag, !before);
    EXPECT_EQ(hp.item_checked(c.id), !before);
    hp.choose_menu(c.id);
    EXPECT_EQ(zv.*c.flag, before);
  }
}

// Choosing Range Check inside the run turns the switch and its mark off.
TEST_F(SimulationCommandTest, RangeCheckCanBeSwitchedDuringARun) {
  open_model({"x. = 1"});
  zv.GRCHECK = true;
  during_run([&] {
    EXPECT_TRUE(hp.choose_menu(RU_RANGE));
    return true;
  });
  hp.choose_menu(SI_GO);
  EXPECT_FALSE(zv.GRCHECK);
  EXPECT_FALSE(hp.item_checked(RU_RANGE));
}

}  // namespace
}  // namespace zv::ui
