// A frame on the headless window system with a fresh session, as every UI test
// starts it.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "base/heap.h"
#include "charts/chart_store.h"
#include "platform/headless/headless_platform.h"
#include "session/zvdata.h"
#include "ui/main_frame.h"

namespace zv::ui::testing {

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { zv.HOST = &hp; }
  // Every script a test set up must have run on the dialog it named; a check
  // inside a script that never ran would otherwise pass unseen.
  void TearDown() override { EXPECT_EQ(hp.script_faults(), std::vector<std::string>{}); }

  // The frame comes up the way the program brings it up.
  void start_frame() { ASSERT_TRUE(frame.SETUPWINDOW()); }

  // Command ids of every enabled menu item (separators excluded).
  std::set<int> enabled_items() const {
    std::set<int> out;
    for (const auto& popup : hp.menu_popups())
      for (const auto& item : popup.items)
        if (item.id != 0 && item.enabled) out.insert(item.id);
    return out;
  }

  // A model with equations, as defining one leaves it.
  void define_model(int conditions = 0) {
    zv.ACTMOD.DEFINED = true;
    zv.ACTMOD.NOFDGL = 2;
    zv.ACTMOD.NOFVAR = 3;
    for (int i = 0; i < conditions; ++i) zv.ACTMOD.CONDTAB[i] = GETCOND(zv.HEAP);
  }

  void add_chart() {
    TABPTRTYPE t = GETTABPTR(zv.CHARTS);
    ASSERT_NE(t, nullptr);
    INSERTTPTR(zv.CHARTS, t);
  }

  platform::headless::HeadlessPlatform hp;
  ZVDATA zv;
  TMAIN frame{zv, hp, "/opt/zorvek/help/index.html"};
};

}  // namespace zv::ui::testing
