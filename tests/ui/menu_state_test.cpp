/*
 * Checks how the frame's menu item states follow the session. Each UISTATE field holds either a
 * pending request (NOW...) or an applied state (IS...), and ITEMONOFF applies only pending ones to
 * the platform menu. MODELACTIV, CHECKMENUITEMS, UPDATECHARTS and UPDATESYSLB set and apply these
 * from the model, charts and conditions. The run start switch changes items directly and leaves
 * the stored states alone. Most tests compare the full set of enabled ids with kAlwaysOn added, so
 * an item that turns on unexpectedly fails as well.
 */
#include "ui/menu_state.h"

#include <gtest/gtest.h>

#include <set>

#include "frame_fixture.h"
#include "ui/command_ids.h"

namespace zv::ui {
namespace {

using testing::FrameTest;

// Items that are enabled whatever the model: the Window items and arrangement
// commands, Function Bar, Error Relative, Classic Integration, Info, Plot, and
// Edit as Text (which writes a new model when there is none).
const std::set<int> kAlwaysOn = {602, 605, 702, 807, 24335, 24336, 24337,
                                 801, 802, 803, 804, 805,   806,   504, 212};

// Takes its argument by value and adds the always-on ids, so each expected set lists only the
// items its case turns on.
std::set<int> with_always_on(std::set<int> ids) {
  ids.insert(kAlwaysOn.begin(), kAlwaysOn.end());
  return ids;
}

TEST_F(FrameTest, AtStartOnlyNewLoadExitOptionsRangeHelpAndTheAlwaysOnItemsAreEnabled) {
  start_frame();
  // Seven items beyond the always-on ones; everything else is gray before a model exists.
  EXPECT_EQ(enabled_items(), with_always_on({201, 202, 207, 401, 601, 606, 701}));
  EXPECT_TRUE(hp.item_checked(601));
  EXPECT_TRUE(hp.item_checked(602));
  EXPECT_FALSE(hp.item_checked(605));
  // Every pending request was applied.
  EXPECT_EQ(frame.ui().MEMODSAVE, ISDISABLED);
  EXPECT_EQ(frame.ui().MERUSTOP, ISDISABLED);
  // After start, no field is left as a pending request.
  EXPECT_EQ(frame.ui().MEMODNEW, ISACTIV);
}

TEST_F(FrameTest, SwitchMarksFollowTheSessionAtStart) {
  // 601 follows GRCHECK and 605 follows GCLASSIC; 602 stays checked either way.
  zv.GRCHECK = false;
  zv.GCLASSIC = true;
  start_frame();
  EXPECT_FALSE(hp.item_checked(601));
  EXPECT_TRUE(hp.item_checked(602));
  EXPECT_TRUE(hp.item_checked(605));
}

TEST_F(FrameTest, DefiningAModelEnablesTheModelItemsAndStart) {
  start_frame();
  define_model();
  // MODELACTIV only records requests, so CHECKMENUITEMS must run afterwards to apply them to the
  // menu.
  MODELACTIV(frame.ui(), zv);
  frame.CHECKMENUITEMS();
  EXPECT_EQ(enabled_items(),
            with_always_on({201, 202, 203, 204, 205, 206, 207, 101, 301, 401, 402, 601, 606, 701}));
}

TEST_F(FrameTest, ModelWithConditionsAlsoEnablesThePolicyItems) {
  start_frame();
  define_model(1);
  MODELACTIV(frame.ui(), zv);
  frame.CHECKMENUITEMS();
  // One condition is enough to turn on all three policy items.
  for (int id : {302, 303, 304}) EXPECT_TRUE(hp.item_enabled(id)) << id;
}

TEST_F(FrameTest, InconsistentPolicyKeepsStartGrayed) {
  start_frame();
  define_model();
  // GNOSIMUL grays only Start; 203 still follows the model.
  zv.GNOSIMUL = true;
  MODELACTIV(frame.ui(), zv);
  frame.CHECKMENUITEMS();
  EXPECT_FALSE(hp.item_enabled(402));
  EXPECT_TRUE(hp.item_enabled(203));
}

TEST_F(FrameTest, DuringARunOnlyRunSafeItemsAreEnabled) {
  zv.GOLDMOD = 1;
  zv.OLDMOD[0] = "c:\\models\\a.mod";
  zv.OLDMOD[1] = "c:\\models\\b.mod";
  start_frame();
  define_model(1);
  MODELACTIV(frame.ui(), zv);
  frame.CHECKMENUITEMS();
  // Only 601, 603 and 604 remain besides the always-on items, so New, Load and the model items go
  // gray too.
  menu_for_run_start(frame.ui(), hp, zv);
  EXPECT_EQ(enabled_items(), with_always_on({601, 603, 604}));
  // The recent models are run-unsafe too.
  EXPECT_FALSE(hp.item_enabled(208));
  EXPECT_FALSE(hp.item_enabled(209));
  // A direct switch leaves the stored states alone.
  EXPECT_EQ(frame.ui().MERUSTOP, ISDISABLED);
}

TEST_F(FrameTest, AfterARunWithChartsTheChartItemsComeOnAndPolicyItemsFollowTheModel) {
  start_frame();
  define_model();
  MODELACTIV(frame.ui(), zv);
  frame.CHECKMENUITEMS();
  menu_for_run_start(frame.ui(), hp, zv);
  add_chart();
  // Run end brings back the model items and adds the chart items, while 603 and 604 go gray again.
  menu_for_run_end(frame.ui(), hp, zv);
  EXPECT_EQ(enabled_items(), with_always_on({201, 202, 203, 204, 205, 206, 207, 101, 102, 103, 301,
                                             401, 402, 501, 502, 503, 601, 606, 701}));
}

TEST_F(FrameTest, AfterARunWithoutChartsTheChartItemsStillComeOn) {
  // SETALLITEMS after UPDATECHARTS enables them regardless of the store.
  start_frame();
  define_model();
  menu_for_run_start(frame.ui(), hp, zv);
  menu_for_run_end(frame.ui(), hp, zv);
  for (int id : {102, 103, 501, 502, 503}) EXPECT_TRUE(hp.item_enabled(id)) << id;
  // The model has no conditions, so the policy items stay gray, and 603 and 604 go gray with the
  // run's end.
  for (int id : {302, 303, 304, 603, 604}) EXPECT_FALSE(hp.item_enabled(id)) << id;
}

TEST_F(FrameTest, UpdatechartsGraysTheFiveChartItemsWhenTheLastChartGoes) {
  start_frame();
  add_chart();
  UPDATECHARTS(frame.ui(), hp, zv);
  for (int id : {102, 103, 501, 502, 503}) EXPECT_TRUE(hp.item_enabled(id)) << id;
  TPARRAY selection = {};
  selection[0] = zv.CHARTS.TABANKER;
  // Deleting the only chart brings GCHARTS to 0, and the next UPDATECHARTS grays all five items.
  DELCHARTS(zv.CHARTS, selection, 1);
  ASSERT_EQ(zv.CHARTS.GCHARTS, 0);
  UPDATECHARTS(frame.ui(), hp, zv);
  for (int id : {102, 103, 501, 502, 503}) EXPECT_FALSE(hp.item_enabled(id)) << id;
}

TEST_F(FrameTest, UpdatesyslbFollowsConditionsAndPolicies) {
  start_frame();
  define_model(1);
  UPDATESYSLB(frame.ui(), hp, zv);
  EXPECT_TRUE(hp.item_enabled(302));
  // After PUTCOND on the only condition, 302 goes gray.
  PUTCOND(zv.HEAP, zv.ACTMOD.CONDTAB[0]);
  UPDATESYSLB(frame.ui(), hp, zv);
  EXPECT_FALSE(hp.item_enabled(302));
  // A value change alone keeps the items on, even with no condition left.
  zv.ACTMOD.VSTATETAB[3] = GETVSTATEREC(zv.HEAP);
  UPDATESYSLB(frame.ui(), hp, zv);
  for (int id : {302, 303, 304}) EXPECT_TRUE(hp.item_enabled(id)) << id;
}

TEST_F(FrameTest, ItemonoffOnAnAppliedStateChangesNothingEvenAfterADirectSwitch) {
  start_frame();
  define_model();
  MODELACTIV(frame.ui(), zv);
  frame.CHECKMENUITEMS();
  ASSERT_EQ(frame.ui().MESIMGO, ISACTIV);
  direct_switch(hp, SI_GO, false);  // a failed policy check grays Start directly
  frame.CHECKMENUITEMS();
  EXPECT_FALSE(hp.item_enabled(SI_GO));
  // CHECKMENUITEMS finds ISACTIV, an applied state, so it does not re-enable the grayed item.
  EXPECT_EQ(frame.ui().MESIMGO, ISACTIV);
}

TEST(MenuState, ItemonoffAppliesOnlyPendingRequests) {
  struct Case {
    MENUITEMTYPE before;
    MENUITEMTYPE after;
    bool applied;
    bool enabled_after;
  };
  // NOW states become IS states and change the menu; IS states are left alone and the menu keeps
  // its opposite look.
  const Case cases[] = {
      {NOWACTIV, ISACTIV, true, true},
      {NOWDISABLED, ISDISABLED, true, false},
      {ISACTIV, ISACTIV, false, false},
      {ISDISABLED, ISDISABLED, false, true},
  };
  for (const Case& c : cases) {
    platform::headless::HeadlessPlatform hp;
    struct NoFrame : platform::FrameClient {
      void command(int) override {}
      void message(std::uint16_t, std::uintptr_t, std::intptr_t) override {}
      bool can_close() override { return true; }
      void destroyed() override {}
    } client;
    // A frame with one popup holding item 5 is all ITEMONOFF needs to act on.
    hp.create_frame({"t", "", "", {{"&M", {{5, "x"}}}}, -1, 0, 0, 1, 1}, client);
    // Start from the opposite look so an application shows.
    hp.enable_menu_item(5, !c.enabled_after);
    MENUITEMTYPE item = c.before;
    ITEMONOFF(hp, item, 5);
    EXPECT_EQ(item, c.after) << int(c.before);
    EXPECT_EQ(hp.item_enabled(5), c.applied ? c.enabled_after : !c.enabled_after) << int(c.before);
  }
}

TEST(MenuState, InitmenustatesRestoresTheStartValues) {
  UISTATE ui;
  ui.MEMODNEW = NOWDISABLED;
  ui.MESIMGO = ISACTIV;
  ui.MEWFUNC = ISDISABLED;
  // Restores each listed field to its start value, which for Start is the pending NOWDISABLED.
  INITMENUSTATES(ui);
  EXPECT_EQ(ui.MEMODNEW, ISACTIV);
  EXPECT_EQ(ui.MESIMGO, NOWDISABLED);
  EXPECT_EQ(ui.MEWFUNC, ISACTIV);
}

}  // namespace
}  // namespace zv::ui
