// Simulation > Method: radio items from the method table, the method a desktop run
// uses, the absolute tolerance of the options dialog, and the warning at the end of
// a run whose step was held at its minimum.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../common/test_model.h"
#include "frame_fixture.h"
#include "simulation/methods.h"
#include "ui/command_ids.h"
#include "ui/menu_state.h"
#include "ui/simulation_dialogs.h"

namespace zv::ui {
namespace {

using platform::headless::HeadlessDialog;
using ::testing::HasSubstr;

constexpr std::uint8_t kEngland = 0, kEuler = 1, kDopri5 = 3, kBdf = 4, kAuto = 5;

class MethodMenuTest : public testing::FrameTest {
 protected:
  // x. = -x from 1 over [0, 2]: a model every method runs.
  void open_decay() {
    testing_support::define_model(zv, {"x. = -x"});
    testing_support::set_start(zv, "x", 1.0);
    INITSIMDESCR(zv.SDESCR);
    zv.SDESCR.TEND.DIG = 2;
    start_frame();
    MODELACTIV(frame.ui(), zv);
    frame.CHECKMENUITEMS();
  }

  // The lines of the radio items that are checked.
  std::vector<int> checked_methods() const {
    std::vector<int> out;
    for (std::size_t i = 0; i < methods().size(); ++i)
      if (hp.item_checked(SI_METHOD_FIRST + static_cast<int>(i)))
        out.push_back(static_cast<int>(i));
    return out;
  }

  const std::string& last_box() const { return hp.message_boxes().back().text; }
};

TEST_F(MethodMenuTest, SubmenuHoldsOneRadioItemPerMethodEnglandChecked) {
  start_frame();
  const auto& simulation = hp.menu_popups()[2].items;
  ASSERT_GE(simulation.size(), 2u);
  const auto& sub = simulation[1];
  EXPECT_EQ(sub.id, SI_METHOD);
  EXPECT_EQ(sub.text, "&Method");
  ASSERT_EQ(sub.items.size(), methods().size());
  for (std::size_t i = 0; i < methods().size(); ++i) {
    EXPECT_EQ(sub.items[i].id, SI_METHOD_FIRST + static_cast<int>(i));
    EXPECT_EQ(sub.items[i].text, methods()[i].menu);
    EXPECT_EQ(sub.items[i].radio_group, sub.items[0].radio_group);
  }
  EXPECT_NE(sub.items[0].radio_group, 0);
  EXPECT_EQ(checked_methods(), std::vector<int>{kEngland});
}

TEST_F(MethodMenuTest, ChoosingAMethodChecksOnlyItAndIsRefusedDuringARun) {
  open_decay();
  ASSERT_TRUE(hp.choose_menu(SI_METHOD_FIRST + kBdf));
  EXPECT_EQ(zv.GMETHOD, kBdf);
  EXPECT_EQ(checked_methods(), std::vector<int>{kBdf});
  ASSERT_TRUE(hp.choose_menu(SI_METHOD_FIRST + kEuler));
  EXPECT_EQ(checked_methods(), std::vector<int>{kEuler});

  menu_for_run_start(frame.ui(), hp, zv);
  EXPECT_FALSE(hp.item_enabled(SI_METHOD));
  EXPECT_FALSE(hp.choose_menu(SI_METHOD_FIRST + kDopri5));  // the submenu is grayed whole
  EXPECT_EQ(zv.GMETHOD, kEuler);
  menu_for_run_end(frame.ui(), hp, zv);
  EXPECT_TRUE(hp.choose_menu(SI_METHOD_FIRST + kDopri5));
  EXPECT_EQ(zv.GMETHOD, kDopri5);
  // A session whose method was set elsewhere (a loaded model) shows it at the next update.
  zv.GMETHOD = kAuto;
  frame.CHECKMENUITEMS();
  EXPECT_EQ(checked_methods(), std::vector<int>{kAuto});
}

TEST_F(MethodMenuTest, AStartedRunUsesTheChosenMethod) {
  open_decay();
  zv.ACTMOD.VDESCR[0].REC = true;
  const double h = zv.SDESCR.STEP.DIG;  // Euler's fixed step
  struct Case {
    std::uint8_t line;
    double end;  // x(2)
    double tolerance;
  };
  // Euler is far from exp(-2) and exactly (1 - h)^(2/h): a run that ignored the
  // menu and integrated with England's method would miss it.
  const Case cases[] = {{kEngland, 0.1353352832366127, 1e-4},
                        {kEuler, std::pow(1.0 - h, 2.0 / h), 1e-12},
                        {kDopri5, 0.1353352832366127, 1e-4},
                        {kBdf, 0.1353352832366127, 1e-3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(methods()[c.line].name);
    ASSERT_TRUE(hp.choose_menu(SI_METHOD_FIRST + c.line));
    ASSERT_TRUE(hp.choose_menu(SI_GO));
    EXPECT_THAT(last_box(), HasSubstr("Simulation End"));
    EXPECT_EQ(zv.GSTATS.method, c.line);
    EXPECT_NEAR(zv.ACTMOD.MYVEC[0], c.end, c.tolerance);
  }
  EXPECT_GT(std::fabs(std::pow(1.0 - h, 2.0 / h) - 0.1353352832366127), 1e-3);
}

TEST_F(MethodMenuTest, EndOfRunMessageCarriesTheMinimumStepWarning) {
  open_decay();
  // No step can meet a limit of 1e-300: every step is held at the minimum 0.01.
  zv.SDESCR.ERRRANGE.DIG = 1e-300;
  zv.SDESCR.MINSTEP.DIG = 0.01;
  zv.SDESCR.STEP.DIG = 0.01;
  ASSERT_TRUE(hp.choose_menu(SI_GO));
  ASSERT_EQ(hp.message_boxes().size(), 1u);
  // The message as it was, the warning on a line of its own after it.
  const std::string text = last_box();
  const auto cut = text.rfind('\r');
  ASSERT_NE(cut, std::string::npos) << text;
  EXPECT_THAT(text.substr(0, cut), HasSubstr("Simulation End"));
  EXPECT_EQ(text.substr(cut + 1),
            "the step was held at its minimum for 200 steps from t = 0: the results may be "
            "inaccurate; the model may be stiff (try --method bdf)");
  EXPECT_FALSE(zv.GMODAL);

  // A run whose steps are free ends with the message alone.
  INITSIMDESCR(zv.SDESCR);
  zv.SDESCR.TEND.DIG = 2;
  ASSERT_TRUE(hp.choose_menu(SI_GO));
  EXPECT_THAT(last_box(), HasSubstr("Simulation End"));
  EXPECT_THAT(last_box(), ::testing::Not(HasSubstr("minimum")));
}

TEST(UsesAbsTol, OnlyTheAdaptiveMethodsOfTheirOwnWithARelativeLimit) {
  for (std::size_t i = 0; i < methods().size(); ++i) {
    const auto line = static_cast<std::uint8_t>(i);
    const bool expected = i == kDopri5 || i == kBdf || i == kAuto;
    EXPECT_EQ(uses_abs_tol(line, true), expected) << methods()[i].name;
    EXPECT_FALSE(uses_abs_tol(line, false)) << methods()[i].name;
  }
}

TEST_F(MethodMenuTest, OptionsDialogNamesTheMethodAndEnablesTheToleranceWhereItIsUsed) {
  open_decay();
  zv.GRELATIV = true;
  for (const std::uint8_t line : {kEngland, kEuler, kDopri5, kBdf}) {
    SCOPED_TRACE(methods()[line].name);
    hp.choose_menu(SI_METHOD_FIRST + line);
    const bool used = line == kDopri5 || line == kBdf;
    hp.on_dialog("SIMULATION OPTIONS", [&](HeadlessDialog& d) {
      EXPECT_EQ(
          d.text(OPT_METHOD),
          std::string(methods()[line].menu).erase(std::string(methods()[line].menu).find('&'), 1));
      EXPECT_EQ(d.text(OPT_ABSTOL), "1e-06");
      EXPECT_EQ(d.control(OPT_ABSTOL)->enabled, used);
      // With an absolute error limit the limit is the only tolerance.
      d.click(OPT_RELATIVE);
      EXPECT_FALSE(d.control(OPT_ABSTOL)->enabled);
      d.click(OPT_RELATIVE);
      EXPECT_EQ(d.control(OPT_ABSTOL)->enabled, used);
      d.press_escape();
    });
    ASSERT_TRUE(hp.choose_menu(SI_OPTIONS));
  }
}

TEST_F(MethodMenuTest, ToleranceIsCheckedLikeTheOtherFields) {
  open_decay();
  zv.GRELATIV = true;
  hp.choose_menu(SI_METHOD_FIRST + kDopri5);
  struct Case {
    const char* typed;
    bool taken;
  };
  const Case cases[] = {{"abc", false}, {"0", false}, {"-1e-8", false}, {"1E-9", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::size_t boxes = hp.message_boxes().size();
    int end_code = -2;
    hp.on_dialog("SIMULATION OPTIONS", [&](HeadlessDialog& d) {
      d.type(OPT_ABSTOL, c.typed);
      d.click(OPT_OK);
      end_code = d.end_code();
      if (d.is_open()) {
        EXPECT_EQ(d.focus(), OPT_ABSTOL);
        EXPECT_TRUE(d.control(OPT_ABSTOL)->text_selected);
        d.click(OPT_CANCEL);
      }
    });
    ASSERT_TRUE(hp.choose_menu(SI_OPTIONS));
    if (c.taken) {
      EXPECT_EQ(end_code, 0);
      EXPECT_EQ(hp.message_boxes().size(), boxes);
      EXPECT_DOUBLE_EQ(zv.GABSTOL, 1e-9);
    } else {
      EXPECT_EQ(end_code, -1);
      ASSERT_EQ(hp.message_boxes().size(), boxes + 1);
      EXPECT_THAT(last_box(), ::testing::EndsWith(std::string("  ") + c.typed));
      EXPECT_DOUBLE_EQ(zv.GABSTOL, 1e-6);
    }
  }
  // England's method reads no tolerance: the field is neither read nor checked.
  hp.choose_menu(SI_METHOD_FIRST + kEngland);
  hp.on_dialog("SIMULATION OPTIONS", [](HeadlessDialog& d) {
    d.type(OPT_ABSTOL, "abc");
    d.click(OPT_OK);
    EXPECT_FALSE(d.is_open());
  });
  ASSERT_TRUE(hp.choose_menu(SI_OPTIONS));
  EXPECT_DOUBLE_EQ(zv.GABSTOL, 1e-9);
}

}  // namespace
}  // namespace zv::ui
