/*
 * Drives the model-definition dialog DOMODEL through a scripted headless platform and checks its
 * end codes, the equation list it leaves in zv.DPTR and the messages it shows. Each test hands
 * run() a script for the "NEW MODEL" dialog that reads, types into and clicks the dialog's
 * controls while it is open; afterwards the test inspects the built model. SetUp makes the
 * headless platform the host and starts a model build, and TearDown discards that build. A
 * parameterised suite covers equation lists the dialog refuses on End, each with the message part,
 * equation and number it must show afterwards.
 */
#include "ui/model_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/model_builder.h"
#include "platform/headless/headless_platform.h"

namespace zv::ui {
namespace {

using platform::headless::HeadlessDialog;
using platform::headless::HeadlessPlatform;

class ModelDialogTest : public ::testing::Test {
 protected:
  // The host is set before the build starts. NEWMODFLG true gives the new-model caption; the
  // German test clears it and expects a different caption.
  void SetUp() override {
    zv.HOST = &hp;
    ASSERT_TRUE(begin_model_build(zv, false));
    zv.NEWMODFLG = true;
  }
  void TearDown() override {
    // The build is discarded whether the dialog accepted or cancelled, so each test starts from a
    // fresh one.
    discard_built_model(zv);
    // Comparing with an empty vector fails the test if the headless platform recorded any fault
    // while running a script, even when every check in the body passed.
    EXPECT_EQ(hp.script_faults(), std::vector<std::string>{});
  }

  // Runs the dialog with `script`; returns its end code.
  int run(std::function<void(HeadlessDialog&)> script) {
    // The script is registered under the dialog's name first; DOMODEL then opens that dialog,
    // which runs the script, and returns the end code such as MODEL_ACCEPTED or MODEL_EMPTY.
    hp.on_dialog("NEW MODEL", std::move(script));
    return DOMODEL(zv, hp);
  }

  // Messages shown, each as "code : text".
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    // Only the text of each box is kept, in the order shown.
    for (const auto& b : hp.message_boxes()) out.push_back(b.text);
    return out;
  }

  // Next is clicked between equations but not after the last, so the last one stays shown with
  // number eqs.size() - 1; three equations leave "2", as the first test checks.
  static void enter(HeadlessDialog& d, const std::vector<std::string>& eqs) {
    for (std::size_t i = 0; i < eqs.size(); ++i) {
      d.type(NM_EQUATION, eqs[i]);
      if (i + 1 < eqs.size()) d.click(NM_NEXT);
    }
  }

  HeadlessPlatform hp;
  ZVDATA zv;
};

TEST_F(ModelDialogTest, NewModelOpensWithNomodAtNumberZeroAndEndsWithCompiledModel) {
  const int code = run([](HeadlessDialog& d) {
    EXPECT_EQ(d.caption(), "Define Model");
    EXPECT_EQ(d.text(NM_NAME), "nomod");
    EXPECT_EQ(d.text(NM_NUMBER), "0");
    EXPECT_EQ(d.focus(), NM_NAME);
    d.type(NM_NAME, "  Predator");
    // Numbers count from zero, so after three equations the third is shown as number 2.
    enter(d, {"  prey. = a*prey - b*prey*pred  ", "pred. = c*prey*pred - d*pred", "a = 0.5"});
    EXPECT_EQ(d.text(NM_NUMBER), "2");
    d.click(NM_END);
  });
  EXPECT_EQ(code, MODEL_ACCEPTED);
  EXPECT_TRUE(messages().empty());
  const MODDESCR& m = *zv.DPTR;
  EXPECT_EQ(m.DGLTAB[0].str(), "prey. = a*prey - b*prey*pred");  // blanks cut at both ends
  EXPECT_EQ(m.MNAME.str(), "  Predator");
  EXPECT_EQ(m.NOFDGL, 2);
  EXPECT_EQ(m.NOFFUNC, 1);
  // Six variables: the state variables prey and pred, the function a, and the parameters b, c and
  // d that appear only on right-hand sides.
  EXPECT_EQ(m.NOFVAR, 6);  // prey, pred, a and the parameters b, c, d
  // Every start vector entry must equal its variable's VSTART.DIG.
  for (int i = 0; i < m.NOFVAR; ++i) EXPECT_EQ(m.SVECTOR[i], m.VDESCR[i].VSTART.DIG);
  ASSERT_NE(m.CSPTAB[0], nullptr);
  EXPECT_EQ(m.CSPTAB[0]->RESNAME.str(), "prey");  // sorted: state variables first
}

// From the last filled slot 2, Next opens an empty slot 3 and a second Next stays there. Two
// Previous clicks reach 1 ("y. = 2"); Insert opens an empty slot at 1, so "w. = 9" lands there and
// y and z shift to 2 and 3. Delete on the last equation shows y at 2. Escape still leaves the
// edited list in DGLTAB, with slot 3 empty.
TEST_F(ModelDialogTest, NextStopsAtAnEmptyLastSlotAndInsertDeleteShiftTheList) {
  run([](HeadlessDialog& d) {
    enter(d, {"x. = 1", "y. = 2", "z. = 3"});
    d.click(NM_NEXT);
    EXPECT_EQ(d.text(NM_NUMBER), "3");
    EXPECT_EQ(d.text(NM_EQUATION), "");
    d.click(NM_NEXT);  // nothing to leave behind: stays
    EXPECT_EQ(d.text(NM_NUMBER), "3");
    d.click(NM_PREVIOUS);
    d.click(NM_PREVIOUS);
    EXPECT_EQ(d.text(NM_EQUATION), "y. = 2");
    d.click(NM_INSERT);
    EXPECT_EQ(d.text(NM_NUMBER), "1");
    EXPECT_EQ(d.text(NM_EQUATION), "");
    d.type(NM_EQUATION, "w. = 9");
    d.click(NM_NEXT);
    EXPECT_EQ(d.text(NM_EQUATION), "y. = 2");
    d.click(NM_NEXT);
    EXPECT_EQ(d.text(NM_EQUATION), "z. = 3");
    d.click(NM_DELETE);  // the last one goes; the shown one becomes the one before
    EXPECT_EQ(d.text(NM_NUMBER), "2");
    EXPECT_EQ(d.text(NM_EQUATION), "y. = 2");
    d.press_escape();
  });
  const MODDESCR& m = *zv.DPTR;
  EXPECT_EQ(m.DGLTAB[0].str(), "x. = 1");
  EXPECT_EQ(m.DGLTAB[1].str(), "w. = 9");
  EXPECT_EQ(m.DGLTAB[2].str(), "y. = 2");
  EXPECT_EQ(m.DGLTAB[3].str(), "");
  EXPECT_EQ(hp.dialogs().back().end_code, MODEL_CANCELLED);
}

// Deleting the only equation clears its text, but its number stays 0; End with no equation gives
// MODEL_EMPTY.
TEST_F(ModelDialogTest, DeletingTheOnlyEquationClearsItAndEndWithNothingGivesCodeTwo) {
  const int code = run([](HeadlessDialog& d) {
    d.type(NM_EQUATION, "x. = 1");
    d.click(NM_DELETE);
    EXPECT_EQ(d.text(NM_EQUATION), "");
    EXPECT_EQ(d.text(NM_NUMBER), "0");
    d.click(NM_END);
  });
  EXPECT_EQ(code, MODEL_EMPTY);
}

// One equation list the dialog refuses on End; message is matched as a substring of the single
// message box.
struct Refusal {
  std::vector<std::string> equations;
  std::string message;  // part of the message line
  std::string shown;    // equation shown afterwards
  std::string number;   // its number
};

class ModelDialogRefusal : public ModelDialogTest, public ::testing::WithParamInterface<Refusal> {};

// After a refused End the dialog stays open at the offending equation. Next then Previous returns
// to the same text, so what is shown was stored. Afterwards DGLTAB holds every equation as typed,
// and every CSPTAB entry is null.
TEST_P(ModelDialogRefusal, KeepsTheDialogOpenAtTheOffendingEquation) {
  const Refusal& r = GetParam();
  bool open_after_end = false;
  run([&](HeadlessDialog& d) {
    enter(d, r.equations);
    d.click(NM_END);
    open_after_end = d.is_open();
    EXPECT_EQ(d.text(NM_EQUATION), r.shown);
    EXPECT_EQ(d.text(NM_NUMBER), r.number);
    // Whatever is shown is what the next edit stores: the list stays intact.
    d.click(NM_NEXT);
    d.click(NM_PREVIOUS);
    EXPECT_EQ(d.text(NM_EQUATION), r.shown);
    d.press_escape();
  });
  EXPECT_TRUE(open_after_end);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find(r.message), std::string::npos) << messages()[0];
  for (std::size_t i = 0; i < r.equations.size(); ++i)
    EXPECT_EQ(zv.DPTR->DGLTAB[i].str(), r.equations[i]);
  for (const CSPTRTYPE p : zv.DPTR->CSPTAB) EXPECT_EQ(p, nullptr);
}

// Cases: "x. = 2" after "x = 1" gives 106 at equation 1; a broken expression at 1; "a 1", which
// has no equals sign, gives 49 at 0; a second "a = 3" gives 106 at 2.
INSTANTIATE_TEST_SUITE_P(
    Faults, ModelDialogRefusal,
    ::testing::Values(Refusal{{"x = 1", "x. = 2"}, "106 : illegal recursion x", "x. = 2", "1"},
                      Refusal{
                          {"a = 1", "b = 2 + * 3"}, " within the expression", "b = 2 + * 3", "1"},
                      Refusal{{"a 1"}, "49 : ", "a 1", "0"},
                      Refusal{{"a = 1", "b = 2", "a = 3"}, "106 : ", "a = 3", "2"}));

// Only the middle equation is blanked, so End must refuse with 53 at number 1, and "c = 3" must
// stay at slot 2 rather than move up.
TEST_F(ModelDialogTest, AnEmptyEquationBetweenTwoOthersIsRefusedNotDropped) {
  run([](HeadlessDialog& d) {
    enter(d, {"a = 1", "b = 2", "c = 3"});
    d.click(NM_PREVIOUS);
    d.type(NM_EQUATION, "   ");
    d.click(NM_END);
    EXPECT_TRUE(d.is_open());
    EXPECT_EQ(d.text(NM_NUMBER), "1");
    d.press_escape();
  });
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("53 : empty function line"), std::string::npos) << messages()[0];
  EXPECT_EQ(zv.DPTR->DGLTAB[2].str(), "c = 3");
}

// "1+(2" is left unclosed, and the message must give the place of the fault.
TEST_F(ModelDialogTest, SyntaxErrorNamesThePositionAfterTheEqualsSign) {
  run([](HeadlessDialog& d) {
    d.type(NM_EQUATION, "y = 1+(2");
    d.click(NM_END);
    d.press_escape();
  });
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find(" at position "), std::string::npos) << messages()[0];
}

// The first End is refused and leaves equation 1 shown, so typing replaces "x = 2"; the second End
// accepts a model with x and v only.
TEST_F(ModelDialogTest, CorrectedEquationIsAcceptedOnTheNextEnd) {
  const int code = run([](HeadlessDialog& d) {
    enter(d, {"x. = -x", "x = 2"});
    d.click(NM_END);
    d.type(NM_EQUATION, "v = 2*x");
    d.click(NM_END);
  });
  EXPECT_EQ(code, MODEL_ACCEPTED);
  EXPECT_EQ(zv.DPTR->NOFVAR, 2);
  EXPECT_EQ(zv.DPTR->DGLTAB[1].str(), "v = 2*x");
}

// German captions are chosen by LANGUAGE; with NEWMODFLG false the caption is the one for changing
// a model.
TEST_F(ModelDialogTest, GermanCaptionsAndPositionText) {
  zv.LANGUAGE = GERMAN;
  zv.NEWMODFLG = false;
  run([](HeadlessDialog& d) {
    EXPECT_EQ(d.caption(), "Modell \xe4ndern");
    d.type(NM_EQUATION, "y = 1+(2");
    d.click(NM_END);
    d.press_escape();
  });
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find(" nach dem Gleichheitszeichen"), std::string::npos);
}

// The result name is the text before '=', without blanks or the trailing kind mark '.', '&' or
// ':'; a line without '=' gives an empty name.
TEST(EquationResultName, DropsTheKindSuffixAndBlanks) {
  EXPECT_EQ(equation_result_name(" prey . = 1"), "prey");
  EXPECT_EQ(equation_result_name("n& = n+1"), "n");
  EXPECT_EQ(equation_result_name("s: = 2"), "s");
  EXPECT_EQ(equation_result_name("f = 2"), "f");
  EXPECT_EQ(equation_result_name("no equals"), "");
}

}  // namespace
}  // namespace zv::ui
