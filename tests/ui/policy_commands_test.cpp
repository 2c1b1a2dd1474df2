// The Policy menu driven as a user drives it: conditions, value changes and
// equation changes typed into their dialogs, the re-checks, and Consistency.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../common/test_model.h"
#include "frame_fixture.h"
#include "model/model_builder.h"
#include "simulation/conditions.h"
#include "ui/command_ids.h"
#include "ui/menu_state.h"
#include "ui/policy_dialogs.h"
#include "ui/simulation_dialogs.h"

namespace zv::ui {
namespace {

using platform::headless::HeadlessDialog;
using ::testing::HasSubstr;
using testing_support::var;

// Every test starts with a defined model, x' = 1 and the function f = 2x, run to t = 4 in steps of
// 0.1 with x recorded. MODELACTIV and then CHECKMENUITEMS bring the menu states in line with the
// loaded model before any command is chosen.
class PolicyCommandTest : public testing::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    testing_support::define_model(zv, {"x. = 1", "f = 2*x"});
    INITSIMDESCR(zv.SDESCR);
    zv.SDESCR.TEND.DIG = 4;
    zv.SDESCR.MAXSTEP.DIG = 0.1;
    zv.SDESCR.STEP.DIG = 0.1;
    zv.SDESCR.TSTEP.DIG = 0.1;
    zv.ACTMOD.VDESCR[var(zv, "x")].REC = true;
    start_frame();
    MODELACTIV(frame.ui(), zv);
    frame.CHECKMENUITEMS();
  }

  // Types one entry and presses `button`.
  static void enter(HeadlessDialog& d, const char* a, const char* b, int button) {
    d.type(POL_FIRST, a);
    d.type(POL_SECOND, b);
    d.click(button);
  }

  // Defines conditions through the dialog, as "name", "text" pairs.
  void define_conditions(std::vector<std::pair<const char*, const char*>> conds) {
    hp.on_dialog("SYSCOND", [conds](HeadlessDialog& d) {
      for (const auto& [name, text] : conds) enter(d, name, text, COND_NEXT);
      d.click(POL_END);
    });
    ASSERT_TRUE(hp.choose_menu(IF_COND));
  }

  void define_value_change(const char* trigger, const char* statements) {
    // One trigger and its statements, then End.
    hp.on_dialog("IFVAL", [=](HeadlessDialog& d) { enter(d, trigger, statements, POL_END); });
    ASSERT_TRUE(hp.choose_menu(IF_VAL));
  }

  // Walks the chart list from TABANKER through NEXT and reads every value of each chart. Only x is
  // recorded, so this yields x over every run.
  std::vector<double> recorded_x() {
    std::vector<double> out;
    for (TABPTRTYPE t = zv.CHARTS.TABANKER; t; t = t->NEXT) {
      BlockCursor c = BlockCursor::values(*t);
      for (double v = 0; c.next(v);) out.push_back(v);
    }
    return out;
  }
};

// ---- Conditions ----

TEST_F(PolicyCommandTest, ConditionDefinedInTheDialogEntersTheModelAndEnablesPolicies) {
  // Value Changes stays disabled until some condition exists.
  ASSERT_FALSE(hp.item_enabled(IF_VAL));
  std::vector<std::string> numbers;
  hp.on_dialog("SYSCOND", [&](HeadlessDialog& d) {
    // A condition name may hold at most 12 characters. The entry number goes from 0 to 1 after
    // Next. The spaces around name and text are trimmed. Pressing Next on an empty entry does not
    // advance, and End drops that empty last entry.
    EXPECT_EQ(d.control(POL_FIRST)->limit, 12);
    numbers.push_back(d.text(POL_NUMBER));
    enter(d, "  HOT  ", " x > 1 ", COND_NEXT);
    numbers.push_back(d.text(POL_NUMBER));
    EXPECT_EQ(d.text(POL_FIRST), "");
    d.click(COND_NEXT);  // an empty entry goes no further
    numbers.push_back(d.text(POL_NUMBER));
    d.click(POL_END);
  });
  ASSERT_TRUE(hp.choose_menu(IF_COND));
  EXPECT_EQ(numbers, (std::vector<std::string>{"0", "1", "1"}));
  ASSERT_NE(zv.ACTMOD.CONDTAB[0], nullptr);
  EXPECT_EQ(zv.ACTMOD.CONDTAB[0]->NAME, "HOT");
  EXPECT_EQ(zv.ACTMOD.CONDTAB[0]->CSTR, "x > 1");
  EXPECT_EQ(zv.ACTMOD.CONDTAB[1], nullptr);  // the empty last entry was dropped
  EXPECT_EQ(zv.PCOND, PMODIFIED);
  // Once a condition exists, the other policy commands and Start become available. GCONDS[0] is
  // null and GMODAL is false after the dialog closes.
  for (int id : {IF_VAL, IF_DGL, IF_CHECK, SI_GO}) EXPECT_TRUE(hp.item_enabled(id)) << id;
  EXPECT_EQ(zv.GCONDS[0], nullptr);
  EXPECT_FALSE(zv.GMODAL);
}

TEST_F(PolicyCommandTest, EmptyConditionTableClosesEmptyAndCancelKeepsTheModel) {
  // End on an empty table closes the dialog with code 0.
  hp.on_dialog("SYSCOND", [](HeadlessDialog& d) { d.click(POL_END); });
  hp.choose_menu(IF_COND);
  EXPECT_EQ(hp.dialogs().back().end_code, 0);
  EXPECT_EQ(zv.ACTMOD.CONDTAB[0], nullptr);
  define_conditions({{"HOT", "x > 1"}});
  // Cancel throws away the typed "COLD", so the table keeps HOT.
  hp.on_dialog("SYSCOND", [](HeadlessDialog& d) {
    d.type(POL_FIRST, "COLD");
    d.click(POL_CANCEL);
  });
  hp.choose_menu(IF_COND);
  EXPECT_EQ(zv.ACTMOD.CONDTAB[0]->NAME, "HOT");
  EXPECT_EQ(zv.GCONDS[0], nullptr);
}

TEST_F(PolicyCommandTest, DuplicateNameIsRefusedAndTheSecondIsShown) {
  // The second HOT is refused. The dialog stays open on entry 1 with its text, so only the name
  // needs retyping. The message holds " 168 : " and the duplicated name.
  hp.on_dialog("SYSCOND", [](HeadlessDialog& d) {
    enter(d, "HOT", "x > 1", COND_NEXT);
    enter(d, "HOT", "x > 2", POL_END);
    EXPECT_TRUE(d.is_open());
    EXPECT_EQ(d.text(POL_NUMBER), "1");
    EXPECT_EQ(d.text(POL_SECOND), "x > 2");
    d.type(POL_FIRST, "WARM");
    d.click(POL_END);
  });
  hp.choose_menu(IF_COND);
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  EXPECT_THAT(hp.message_boxes()[0].text, HasSubstr(" 168 : "));
  EXPECT_THAT(hp.message_boxes()[0].text, HasSubstr("HOT"));
  EXPECT_EQ(zv.ACTMOD.CONDTAB[1]->NAME, "WARM");
}

TEST_F(PolicyCommandTest, EmptyEntryInTheMiddleIsRefused) {
  // Previous returns to entry 0. Blanking it while entry 1 still exists leaves an empty entry in
  // the middle, which End refuses with " 166 : ".
  hp.on_dialog("SYSCOND", [](HeadlessDialog& d) {
    enter(d, "HOT", "x > 1", COND_NEXT);
    enter(d, "COLD", "x < 0", COND_PREVIOUS);
    d.type(POL_FIRST, "");
    d.type(POL_SECOND, "");
    d.click(POL_END);
    EXPECT_TRUE(d.is_open());
    d.click(POL_CANCEL);
  });
  hp.choose_menu(IF_COND);
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  EXPECT_THAT(hp.message_boxes()[0].text, HasSubstr(" 166 : "));
}

TEST_F(PolicyCommandTest, InsertDeleteAndTheOnlyEntry) {
  define_conditions({{"A", "x > 1"}, {"B", "x > 2"}});
  const int beeps = hp.beeps();
  // Insert discards the typed text and shifts A up to entry 1. C is entered at 0, Next shows A,
  // and Delete removes A so that B moves to 1. The table is left as C, B.
  hp.on_dialog("SYSCOND", [](HeadlessDialog& d) {
    d.type(POL_FIRST, "typed");
    d.click(COND_INSERT);  // typing is not kept; A moves up unchanged
    EXPECT_EQ(d.text(POL_FIRST), "");
    enter(d, "C", "x > 3", COND_NEXT);
    EXPECT_EQ(d.text(POL_FIRST), "A");
    d.click(COND_DELETE);  // A goes, B is shown at 1
    EXPECT_EQ(d.text(POL_FIRST), "B");
    EXPECT_EQ(d.text(POL_NUMBER), "1");
    d.click(POL_END);
  });
  hp.choose_menu(IF_COND);
  ASSERT_NE(zv.ACTMOD.CONDTAB[1], nullptr);
  EXPECT_EQ(zv.ACTMOD.CONDTAB[0]->NAME, "C");
  EXPECT_EQ(zv.ACTMOD.CONDTAB[1]->NAME, "B");
  EXPECT_EQ(zv.ACTMOD.CONDTAB[2], nullptr);

  // Three deletes empty the table, and only one of them beeps. With no condition left, the policy
  // commands are disabled again.
  hp.on_dialog("SYSCOND", [](HeadlessDialog& d) {
    d.click(COND_DELETE);
    d.click(COND_DELETE);
    d.click(COND_DELETE);  // the only entry left: emptied, with a beep
    EXPECT_EQ(d.text(POL_FIRST), "");
    EXPECT_EQ(d.text(POL_NUMBER), "0");
    d.click(POL_END);
  });
  hp.choose_menu(IF_COND);
  EXPECT_EQ(hp.beeps(), beeps + 1);
  EXPECT_EQ(zv.ACTMOD.CONDTAB[0], nullptr);
  for (int id : {IF_VAL, IF_DGL, IF_CHECK}) EXPECT_FALSE(hp.item_enabled(id)) << id;
}

TEST_F(PolicyCommandTest, RemovingAReferencedConditionDisablesSimulation) {
  // HOT is deleted while a value change still refers to it. The frame warns, sets GNOSIMUL and
  // grays Start, but keeps Value Changes enabled so it can be mended. GERROR stays ERROK.
  define_conditions({{"HOT", "x > 1"}});
  define_value_change("HOT", "x = 0");
  ASSERT_NE(zv.ACTMOD.VSTATETAB[0], nullptr);
  hp.on_dialog("SYSCOND", [](HeadlessDialog& d) {
    d.click(COND_DELETE);
    d.click(POL_END);
  });
  hp.choose_menu(IF_COND);
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  EXPECT_THAT(hp.message_boxes()[0].text,
              HasSubstr("\r\rValue Change refers to an invalid system condition. Simulation "
                        "disabled."));
  EXPECT_TRUE(zv.GNOSIMUL);
  EXPECT_FALSE(hp.item_enabled(SI_GO));
  EXPECT_TRUE(hp.item_enabled(IF_VAL));  // the value change is still there to be mended
  EXPECT_EQ(zv.GERROR, ERROK);

  // Consistency names the fault and keeps Start grayed.
  hp.choose_menu(IF_CHECK);
  ASSERT_EQ(hp.message_boxes().size(), 2u);
  EXPECT_THAT(hp.message_boxes()[1].text, HasSubstr(". Politic-definition is not consistent"));
  EXPECT_EQ(hp.message_boxes()[1].icon, platform::MessageIcon::STOP);
  EXPECT_FALSE(hp.item_enabled(SI_GO));

  define_conditions({{"HOT", "x > 1"}});
  hp.choose_menu(IF_CHECK);
  EXPECT_THAT(hp.message_boxes().back().text, HasSubstr(" 167 : "));
  EXPECT_THAT(hp.message_boxes().back().text, HasSubstr(" Simulation enabled."));
  EXPECT_FALSE(zv.GNOSIMUL);
  EXPECT_TRUE(hp.item_enabled(SI_GO));
}

// ---- Value and equation changes ----

TEST_F(PolicyCommandTest, ValueChangeFromTheDialogActsInARun) {
  define_conditions({{"HOT", "x > 1"}});
  // The dialog lists the defined conditions as "name := text", and a statement may hold at most
  // 128 characters.
  hp.on_dialog("IFVAL", [&](HeadlessDialog& d) {
    EXPECT_EQ(d.caption(), "Value Changes");
    EXPECT_EQ(d.lines(IF_CONDLIST), std::vector<std::string>{"HOT := x > 1"});
    EXPECT_EQ(d.control(POL_FIRST)->limit, 128);
    enter(d, "HOT", "x = 0", POL_END);
  });
  ASSERT_TRUE(hp.choose_menu(IF_VAL));
  EXPECT_EQ(hp.dialogs().back().end_code, 0);
  ASSERT_NE(zv.ACTMOD.VSTATETAB[0], nullptr);
  // The stored value change has a compiled node, so it is ready to run.
  EXPECT_NE(zv.ACTMOD.VSTATETAB[0]->NODE, nullptr);  // compiled, ready to run
  EXPECT_EQ(zv.GVSTATES[0], nullptr);
  ASSERT_TRUE(hp.choose_menu(SI_GO));
  const std::vector<double> x = recorded_x();
  ASSERT_GT(x.size(), 30u);
  // x grows at rate 1. Whenever it passes 1 it is reset to 0, so with steps of 0.1 it never gets
  // far above 1.
  EXPECT_LT(*std::max_element(x.begin(), x.end()), 1.2);  // reset to 0 each time it passes 1
  EXPECT_THAT(hp.message_boxes().back().text, HasSubstr("Simulation End"));
}

TEST_F(PolicyCommandTest, EmptyValueChangeIsRefusedAtEnd) {
  define_conditions({{"HOT", "x > 1"}});
  // End with nothing entered is refused with " 166 : ". After Cancel, no value change is stored.
  hp.on_dialog("IFVAL", [](HeadlessDialog& d) {
    d.click(POL_END);
    EXPECT_TRUE(d.is_open());
    d.click(POL_CANCEL);
  });
  hp.choose_menu(IF_VAL);
  EXPECT_THAT(hp.message_boxes().back().text, HasSubstr(" 166 : "));
  EXPECT_EQ(zv.ACTMOD.VSTATETAB[0], nullptr);
}

TEST_F(PolicyCommandTest, FaultyStatementIsShownForCorrection) {
  define_conditions({{"HOT", "x > 1"}});
  hp.on_dialog("IFVAL", [](HeadlessDialog& d) {
    enter(d, "HOT", "x = 0", IF_NEXT);
    // f is a function, so assigning to it fails with a stop message. The dialog stays on entry 1,
    // where the corrected "x = 0.5" is then stored.
    enter(d, "HOT", "f = 1", POL_END);  // a function cannot be assigned
    EXPECT_TRUE(d.is_open());
    EXPECT_EQ(d.text(POL_NUMBER), "1");
    enter(d, "HOT", "x = 0.5", POL_END);
  });
  hp.choose_menu(IF_VAL);
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  EXPECT_EQ(hp.message_boxes()[0].icon, platform::MessageIcon::STOP);
  ASSERT_NE(zv.ACTMOD.VSTATETAB[1], nullptr);
  EXPECT_EQ(zv.ACTMOD.VSTATETAB[1]->STATES.view().substr(0, 7), "x = 0.5");
}

TEST_F(PolicyCommandTest, BreakStatementOpensTheInterruptDialogDuringTheRun) {
  define_conditions({{"HOT", "x > 1"}});
  // $BREAK opens the interrupt dialog while the run is still RUNNING. Ending there stops the run
  // with "user interrupt" and x below 1.5.
  define_value_change("HOT", "$BREAK");
  bool interrupted = false;
  hp.on_dialog("SIMINT", [&](HeadlessDialog& d) {
    interrupted = true;
    EXPECT_EQ(zv.SIMMODE, RUNNING);
    d.click(INT_END);
  });
  hp.choose_menu(SI_GO);
  EXPECT_TRUE(interrupted);
  EXPECT_THAT(hp.message_boxes().back().text, HasSubstr(", user interrupt"));
  EXPECT_LT(zv.ACTMOD.SHOLD[var(zv, "x")], 1.5);
}

TEST_F(PolicyCommandTest, EquationChangeIsTakenAndCancelDiscardsIt) {
  define_conditions({{"HOT", "x > 1"}});
  // The equation change is stored under its trigger condition in CHAIN. In the second dialog,
  // Cancel after a delete keeps the change.
  hp.on_dialog("IFDGL", [](HeadlessDialog& d) {
    EXPECT_EQ(d.caption(), "Equation Changes");
    enter(d, "HOT", "x. = -1", POL_END);
  });
  ASSERT_TRUE(hp.choose_menu(IF_DGL));
  ASSERT_NE(zv.ACTMOD.EQSTATETAB[0], nullptr);
  EXPECT_EQ(zv.ACTMOD.EQSTATETAB[0]->CHAIN, "HOT");
  hp.on_dialog("IFDGL", [](HeadlessDialog& d) {
    d.click(IF_DELETE);
    d.click(POL_CANCEL);
  });
  hp.choose_menu(IF_DGL);
  EXPECT_NE(zv.ACTMOD.EQSTATETAB[0], nullptr);
  EXPECT_EQ(zv.GEQSTATES[0], nullptr);
  ASSERT_TRUE(hp.choose_menu(SI_GO));
  const std::vector<double> x = recorded_x();
  ASSERT_FALSE(x.empty());
  // When HOT holds, the alternative x' = -1 takes over, so the run keeps x near 1.
  EXPECT_LT(*std::max_element(x.begin(), x.end()), 1.2);  // held near 1 by the alternative
}

TEST_F(PolicyCommandTest, PolicyCommandsDoNothingWithoutAModel) {
  // With no model defined, each of the four policy command methods, called directly through a
  // member pointer, opens no dialog and shows no message.
  zv.ACTMOD.DEFINED = false;
  for (void (TMAIN::*cmd)() : {&TMAIN::PSYSCOND, &TMAIN::PIFVAL, &TMAIN::PIFDGL, &TMAIN::PIFCHECK})
    (frame.*cmd)();
  EXPECT_TRUE(hp.dialogs().empty());
  EXPECT_TRUE(hp.message_boxes().empty());
}

}  // namespace
}  // namespace zv::ui
