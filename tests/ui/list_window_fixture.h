// A frame on the headless window system whose editing handlers (which lie with
// the model, policy and simulation commands) only note that they were reached,
// with a real model and helpers to find and read the list windows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../common/test_model.h"
#include "platform/headless/headless_platform.h"
#include "session/zvdata.h"
#include "ui/command_ids.h"
#include "ui/main_frame.h"

namespace zv::ui::testing {

using platform::headless::DrawKind;
using platform::headless::DrawOp;
using platform::headless::RecordingCanvas;

class NotingFrame : public TMAIN {
 public:
  using TMAIN::TMAIN;
  std::vector<std::string> reached;

  void PSYSCOND() override { note("PSYSCOND"); }
  void PIFVAL() override { note("PIFVAL"); }
  void PIFDGL() override { note("PIFDGL"); }
  void SSIMGO() override { note("SSIMGO"); }
  void WSIMCOPY() override { note("WSIMCOPY"); }
  void MMODLOAD() override { note("MMODLOAD"); }
  void MMODSAVE() override { note("MMODSAVE"); }
  void PIFCHECK() override { note("PIFCHECK"); }
  void HELPBAS() override { note("HELPBAS"); }
  void DONE() override {}

 protected:
  void MODELKERNEL() override { note("MODELKERNEL"); }
  void SVALCHANGE() override { note("SVALCHANGE"); }
  void DOSIMABORT() override { note("DOSIMABORT"); }

 private:
  // Notes the handler with the entry it was asked for.
  void note(const char* name) { reached.push_back(name + (" " + std::to_string(zv().MAGICIDX))); }
};

class ListWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zv.HOST = &hp;
    ASSERT_TRUE(frame.SETUPWINDOW());
  }
  void TearDown() override {
    hp.close_window(hp.frame_window());
    // A check inside a script that never ran would otherwise pass unseen.
    EXPECT_EQ(hp.script_faults(), std::vector<std::string>{});
  }

  // The window of kind c, NO_WINDOW when it is not shown.
  platform::WindowId window(CHILDTYPE c) {
    const TCHILD* w = frame.children().shown(c);
    return w ? w->window() : platform::NO_WINDOW;
  }
  TCHILD& child(CHILDTYPE c) { return *frame.children().RECORDS[c].WIN; }
  WINDESCRTYPE& wintab(CHILDTYPE c) { return zv.ACTMOD.WINTAB[c + 1]; }

  // The texts painted, by their line (y = 16 * line + 1), in the window's text colour.
  static std::vector<std::string> lines_of(const RecordingCanvas& canvas) {
    std::vector<std::string> out;
    for (const DrawOp& op : canvas.ops()) {
      if (op.kind != DrawKind::TEXT || !(op.colour == kWindowTextColour)) continue;
      EXPECT_EQ(op.x1, 8);
      EXPECT_EQ((op.y1 - 1) % 16, 0) << op.text;
      const std::size_t line = static_cast<std::size_t>((op.y1 - 1) / 16);
      if (out.size() <= line) out.resize(line + 1);
      out[line] = op.text;
    }
    return out;
  }
  // The highlighted texts painted, as "line:text".
  static std::vector<std::string> highlights_of(const RecordingCanvas& canvas) {
    std::vector<std::string> out;
    for (const DrawOp& op : canvas.ops())
      if (op.kind == DrawKind::TEXT && op.colour == kHighlightColour)
        out.push_back(std::to_string((op.y1 - 1) / 16) + ":" + op.text);
    return out;
  }

  platform::headless::HeadlessPlatform hp;
  ZVDATA zv;
  NotingFrame frame{zv, hp, "/opt/zorvek/help/index.html"};
};

}  // namespace zv::ui::testing
