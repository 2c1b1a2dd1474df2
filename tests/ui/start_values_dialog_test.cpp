/*
 * Drives the start-values dialog through DOSTARTVAL with scripted clicks and typing, then checks
 * what it stored in the built model. The fixture builds a model from one state equation and one
 * function, which yields the four variables noted below. Each run registers a script for the
 * dialog and opens it; the script reads fields, types and clicks on the headless dialog.
 * Afterwards the tests inspect VSTART, SVECTOR, the attribute, random and loop state, and any
 * message boxes. MAGICIDX chooses the variable the dialog opens on, and it persists between runs.
 */
#include "ui/start_values_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/model_builder.h"
#include "platform/headless/headless_platform.h"

namespace zv::ui {
namespace {

using platform::headless::HeadlessDialog;
using platform::headless::HeadlessPlatform;

// Variables in order: 0 x (state), 1 f (function), 2 k, 3 p (parameters).
class StartValuesTest : public ::testing::Test {
 protected:
  // The name checks at indices 1 and 2 pin the order every test indexes by, so a change in how
  // build_model orders variables fails here instead of as wrong values later.
  void SetUp() override {
    zv.HOST = &hp;
    ASSERT_TRUE(begin_model_build(zv, false));
    zv.DPTR->DGLTAB[0] = "x. = -k*x";
    zv.DPTR->DGLTAB[1] = "f = 2*x + p";
    ASSERT_EQ(build_model(zv, *zv.DPTR).code, ERROK);
    ASSERT_EQ(zv.DPTR->VDESCR[1].NAME.str(), "f");
    ASSERT_EQ(zv.DPTR->VDESCR[2].NAME.str(), "k");
  }
  // Faults the headless platform collected while running a script are checked after every test, so
  // a script that went wrong cannot pass unnoticed.
  void TearDown() override {
    discard_built_model(zv);
    EXPECT_EQ(hp.script_faults(), std::vector<std::string>{});
  }

  // The script must be registered before DOSTARTVAL opens the dialog; the result is the dialog's
  // return value, which the first test expects to be true after End.
  bool run(std::function<void(HeadlessDialog&)> script) {
    hp.on_dialog("START VALUES", std::move(script));
    return DOSTARTVAL(zv, hp);
  }
  // Texts of every message box shown so far, in order; refused entries are expected to produce
  // exactly one.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& b : hp.message_boxes()) out.push_back(b.text);
    return out;
  }
  const VARDESCRTYPE& var(int i) const { return zv.DPTR->VDESCR[i]; }

  HeadlessPlatform hp;
  ZVDATA zv;
};

// Traces one pass over all four variables: " 2.50 " is stored as 2.5 and shown back as "2.50", the
// function f shows "endogen" and ignores the typed 99, and Next on the last variable stores
// nothing while Previous does.
TEST_F(StartValuesTest, StepsThroughVariablesAndEndConfirmsEveryValue) {
  const bool confirmed = run([](HeadlessDialog& d) {
    EXPECT_EQ(d.caption(), "Startvalues & Parameters");
    EXPECT_EQ(d.text(SV_NUMBER), " 0    ");
    EXPECT_EQ(d.text(SV_NAME), "x");
    d.type(SV_VALUE, " 2.50 ");
    d.click(SV_NEXT);
    EXPECT_EQ(d.text(SV_NAME), "f");
    EXPECT_EQ(d.text(SV_VALUE), "endogen");
    d.type(SV_VALUE, "99");  // a function takes no value
    d.click(SV_NEXT);
    EXPECT_EQ(d.text(SV_NUMBER), " 2    ");
    // On arriving at a variable the value text is selected, so typing replaces it.
    EXPECT_TRUE(d.control(SV_VALUE)->text_selected);
    d.type(SV_VALUE, "1.5E-3");
    d.click(SV_NEXT);
    d.type(SV_VALUE, "7");
    d.click(SV_NEXT);      // last variable: Next stores nothing
    d.click(SV_PREVIOUS);  // Previous stores what p shows
    d.click(SV_PREVIOUS);
    d.click(SV_PREVIOUS);
    EXPECT_EQ(d.text(SV_VALUE), "2.50");  // shown in the style it was typed
    d.click(SV_NEXT);
    d.click(SV_NEXT);
    d.click(SV_NEXT);
    EXPECT_EQ(d.text(SV_NAME), "p");
    d.click(SV_END);
  });
  EXPECT_TRUE(confirmed);
  EXPECT_TRUE(messages().empty());
  EXPECT_DOUBLE_EQ(var(0).VSTART.DIG, 2.5);
  EXPECT_EQ(var(1).VSTART.DIG, 0.0);
  EXPECT_DOUBLE_EQ(var(2).VSTART.DIG, 1.5e-3);
  EXPECT_DOUBLE_EQ(var(3).VSTART.DIG, 7.0);
  // SVECTOR mirrors each VSTART and all four are marked defined, but only the function f stays not
  // YETDONE.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(zv.DPTR->SVECTOR[i], var(i).VSTART.DIG);
    EXPECT_TRUE(var(i).VDEFINED);
    EXPECT_EQ(var(i).YETDONE, i != 1);
  }
}

// Escape after Next on p leaves p at 0, while End on the same typed text stores 4.
TEST_F(StartValuesTest, NextOnTheLastVariableDoesNotStoreButEndDoes) {
  zv.MAGICIDX = 3;
  run([](HeadlessDialog& d) {
    EXPECT_EQ(d.text(SV_NAME), "p");
    d.type(SV_VALUE, "4");
    d.click(SV_NEXT);
    d.press_escape();
  });
  EXPECT_EQ(var(3).VSTART.DIG, 0.0);
  run([](HeadlessDialog& d) {
    d.type(SV_VALUE, "4");
    d.click(SV_END);
  });
  EXPECT_EQ(var(3).VSTART.DIG, 4.0);
}

struct Entry {
  int variable;
  std::string text;
  std::string message;  // part of the message line; empty: accepted
};

class StartValueEntry : public StartValuesTest, public ::testing::WithParamInterface<Entry> {};

// Opens the dialog on the chosen variable, types the text and clicks End. An accepted text closes
// the dialog without a message. A refused one keeps the dialog open with the text as typed and
// shows one message containing the fragment. It also leaves the value, attribute, random pointer
// and loop state untouched.
TEST_P(StartValueEntry, IsAcceptedOrRefusedWithItsMessage) {
  const Entry& e = GetParam();
  zv.MAGICIDX = static_cast<std::int16_t>(e.variable);
  const double before = var(e.variable).VSTART.DIG;
  bool stayed = false;
  run([&](HeadlessDialog& d) {
    d.type(SV_VALUE, e.text);
    d.click(SV_END);
    stayed = d.is_open();
    if (stayed) {
      EXPECT_EQ(d.text(SV_VALUE), e.text);  // kept as typed
      d.press_escape();
    }
  });
  if (e.message.empty()) {
    EXPECT_FALSE(stayed);
    EXPECT_TRUE(messages().empty()) << messages()[0];
  } else {
    EXPECT_TRUE(stayed);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find(e.message), std::string::npos) << messages()[0];
    EXPECT_EQ(var(e.variable).VSTART.DIG, before);
    EXPECT_EQ(var(e.variable).VATTR, ANORMAL);
    EXPECT_EQ(var(e.variable).RANDPTR, nullptr);
    EXPECT_FALSE(zv.LDESCR.ON);
  }
}

// Worked cases on k: "[1&10]1" and "[1 & 10] 0" are accepted, so spaces and a zero increment pass.
// Reversed bounds give 108, an increment of 5 over 1..2 gives 109, a negative increment and a
// non-numeric bound are refused. "N(1,2)" is accepted on parameter k but refused with 124 on state
// x, and unparseable text is echoed in the message.
INSTANTIATE_TEST_SUITE_P(Texts, StartValueEntry,
                         ::testing::Values(Entry{2, "[1&10]1", ""}, Entry{2, "[1 & 10] 0", ""},
                                           Entry{2, "[10&1]1", "108 : "},
                                           Entry{2, "[1&2]5", "109 : "},
                                           Entry{2, "[1&2]5", " invalid increment"},
                                           Entry{2, "[1&2]-1", " increment must be positiv"},
                                           Entry{2, "[1&x]1", " invalid syntax"},
                                           Entry{2, "N(1,2)", ""}, Entry{0, "N(1,2)", "124 : "},
                                           Entry{3, "R(5,1)", "123 : "},
                                           Entry{3, "N(1,-2)", "125 : "}, Entry{3, "E(2,0)", ""},
                                           Entry{3, "abc", "abc"}, Entry{3, "1.2.3", "1.2.3"}));

// Only one loop is allowed per model. A second loop on p is refused with 107, and the dialog stays
// on p for both Next and Previous until a plain number replaces it. A number typed for x leaves
// k's loop in place; only a number on k itself removes it.
TEST_F(StartValuesTest, OneLoopPerModelAndANumberRemovesIt) {
  run([](HeadlessDialog& d) {
    d.click(SV_NEXT);
    d.click(SV_NEXT);
    d.type(SV_VALUE, "[1&10]1");
    d.click(SV_NEXT);
    d.type(SV_VALUE, "[2&3]1");
    d.click(SV_NEXT);  // a second loop is refused
    EXPECT_EQ(d.text(SV_NAME), "p");
    d.click(SV_PREVIOUS);
    EXPECT_EQ(d.text(SV_NAME), "p");  // refused: stays on p
    d.type(SV_VALUE, "3");
    d.click(SV_PREVIOUS);
    EXPECT_EQ(d.text(SV_VALUE), "[1.0&10.0]1.0");
    d.click(SV_END);
  });
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("107 : "), std::string::npos);
  EXPECT_TRUE(zv.LDESCR.ON);
  EXPECT_EQ(zv.LDESCR.REF, 2);
  EXPECT_EQ(var(2).VATTR, ALOOP);
  EXPECT_EQ(var(2).VSTART.DIG, 1.0);

  run([](HeadlessDialog& d) {
    d.type(SV_VALUE, "5");
    d.click(SV_END);
  });  // MAGICIDX still 0: x
  EXPECT_TRUE(zv.LDESCR.ON);
  zv.MAGICIDX = 2;
  run([](HeadlessDialog& d) {
    d.type(SV_VALUE, "5");
    d.click(SV_END);
  });
  EXPECT_FALSE(zv.LDESCR.ON);
  EXPECT_EQ(var(2).VATTR, ANORMAL);
}

// "R(5,6)" sets ARAND with a random description and draws a value between 5 and 6. On reopening,
// the value field shows the R( text, and a plain number clears both.
TEST_F(StartValuesTest, RandomValueShowsItsTextAndDrawsAValue) {
  zv.MAGICIDX = 3;
  run([](HeadlessDialog& d) {
    d.type(SV_VALUE, "R(5,6)");
    d.click(SV_END);
  });
  ASSERT_NE(var(3).RANDPTR, nullptr);
  EXPECT_EQ(var(3).VATTR, ARAND);
  EXPECT_GE(var(3).VSTART.DIG, 5.0);
  EXPECT_LE(var(3).VSTART.DIG, 6.0);
  std::string shown;
  run([&](HeadlessDialog& d) {
    shown = d.text(SV_VALUE);
    d.type(SV_VALUE, "2");  // a number replaces the random value
    d.click(SV_END);
  });
  EXPECT_EQ(shown.substr(0, 2), "R(");
  EXPECT_EQ(var(3).RANDPTR, nullptr);
  EXPECT_EQ(var(3).VATTR, ANORMAL);
  EXPECT_EQ(var(3).VSTART.DIG, 2.0);
}

}  // namespace
}  // namespace zv::ui
