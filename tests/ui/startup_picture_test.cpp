/*
 * Checks the curve loader DISPLAYATTRAKTOR and the start-up picture on recording canvases. The
 * loader reads lines of two tab-separated integers and draws each point relative to an origin with
 * y upwards. It returns the number of points it drew. The picture draws a panel, the curve, a
 * title and then a timed wipe. A last test holds the shipped curve file to the free area of the
 * panel.
 */
#include "ui/startup_picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/headless/headless_platform.h"
#include "temp_folder.h"

namespace zv::ui {
namespace {

using platform::headless::DrawKind;
using platform::headless::DrawOp;
using platform::headless::HeadlessPlatform;
using platform::headless::RecordingCanvas;

namespace fs = std::filesystem;

// Each test gets its own temporary folder; write saves text as logo.atr in binary mode, so "\r\n"
// line ends reach the loader unchanged.
class CurveFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::unique_temp_folder("zv_curve_");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string write(const std::string& text) {
    const fs::path p = dir_ / "logo.atr";
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  fs::path dir_;
};

// Each point yields three operations: a line from the previous point (the first point to itself),
// a pixel one above and a pixel one to the right. Point (10, 20) at origin (80, 398) lands at (90,
// 378).
TEST_F(CurveFile, PointsAreDrawnFromTheOriginWithYUpwards) {
  RecordingCanvas dc;
  EXPECT_EQ(DISPLAYATTRAKTOR(dc, 80, 398, write("0\t0\r\n10\t20\r\n")), 2);
  const auto& ops = dc.ops();
  ASSERT_EQ(ops.size(), 6u);
  // First point: a line to itself and two pixels beside it.
  EXPECT_EQ(ops[0].kind, DrawKind::LINE);
  EXPECT_EQ(std::tie(ops[0].x1, ops[0].y1, ops[0].x2, ops[0].y2),
            std::make_tuple(80, 398, 80, 398));
  EXPECT_EQ(std::tie(ops[1].x1, ops[1].y1), std::make_tuple(80, 397));
  EXPECT_EQ(std::tie(ops[2].x1, ops[2].y1), std::make_tuple(81, 398));
  EXPECT_EQ(std::tie(ops[3].x1, ops[3].y1, ops[3].x2, ops[3].y2),
            std::make_tuple(80, 398, 90, 378));
  EXPECT_EQ(std::tie(ops[4].x1, ops[4].y1), std::make_tuple(90, 377));
  EXPECT_EQ(std::tie(ops[5].x1, ops[5].y1), std::make_tuple(91, 378));
  for (const DrawOp& op : ops) EXPECT_EQ(op.colour, (platform::Rgb{192, 192, 192}));
}

// Rejected here: "x\ty" (not integers), "5 6" (no tab), the empty line, "7\t8.5" (a fraction) and
// "9\t" (no second number). Signed "-2\t+1" is accepted, so two points remain: (3, 4) at (3, 96)
// and (-2, 1) at (-2, 99).
TEST_F(CurveFile, LinesThatAreNotTwoIntegersAroundATabArePassedOver) {
  RecordingCanvas dc;
  EXPECT_EQ(DISPLAYATTRAKTOR(dc, 0, 100, write("x\ty\n5 6\n\n7\t8.5\n3\t4\n-2\t+1\n9\t\n")), 2);
  ASSERT_EQ(dc.count(DrawKind::LINE), 2);
  // The first good line moves the pen, so no line runs from (0, 0).
  EXPECT_EQ(std::tie(dc.ops()[0].x1, dc.ops()[0].y1), std::make_tuple(3, 96));
  EXPECT_EQ(std::tie(dc.ops()[3].x2, dc.ops()[3].y2), std::make_tuple(-2, 99));
}

// A file that cannot be opened yields 0 points and no drawing, not an error.
TEST_F(CurveFile, MissingFileDrawsNothing) {
  RecordingCanvas dc;
  EXPECT_EQ(DISPLAYATTRAKTOR(dc, 80, 398, (dir_ / "none.atr").string()), 0);
  EXPECT_TRUE(dc.ops().empty());
}

// The panel spans (40, 40) to (520, 440), and three points give three lines. The 32 rectangles are
// the panel plus 31 wipe blocks. The headless clock advances 2131 ticks, written as 1400, one per
// block, and 700.
TEST_F(CurveFile, PictureHasPanelCurveTitleAndWipe) {
  HeadlessPlatform hp;
  const std::uint32_t t0 = hp.tick_count();
  show_startup_picture(hp, write("0\t0\n1\t1\n2\t0\n"));
  ASSERT_NE(hp.splash(), nullptr);
  const auto& ops = hp.splash()->ops();
  ASSERT_FALSE(ops.empty());
  // The panel: black inside, white border.
  EXPECT_EQ(ops[0].kind, DrawKind::RECTANGLE);
  EXPECT_EQ(std::tie(ops[0].x1, ops[0].y1, ops[0].x2, ops[0].y2),
            std::make_tuple(40, 40, 520, 440));
  EXPECT_EQ(ops[0].fill, (platform::Rgb{0, 0, 0}));
  EXPECT_EQ(ops[0].colour, (platform::Rgb{255, 255, 255}));
  EXPECT_EQ(hp.splash()->count(DrawKind::LINE), 3);
  // The title in yellow on black in the big font.
  const auto title = std::find_if(ops.begin(), ops.end(),
                                  [](const DrawOp& op) { return op.kind == DrawKind::TEXT; });
  ASSERT_NE(title, ops.end());
  EXPECT_EQ(title->text, "Zorvek 1.6");
  EXPECT_EQ(std::tie(title->x1, title->y1), std::make_tuple(192, 53));
  EXPECT_EQ(title->colour, (platform::Rgb{255, 255, 0}));
  EXPECT_EQ(title->fill, (platform::Rgb{0, 0, 0}));
  EXPECT_EQ(title->font.pixel_height, 40);
  EXPECT_EQ(title->font.weight, 600);
  // Then 31 black blocks wipe it from x 172 to 392.
  ASSERT_EQ(hp.splash()->count(DrawKind::RECTANGLE), 32);
  const DrawOp& last = ops.back();
  EXPECT_EQ(std::tie(last.x1, last.y1, last.x2, last.y2), std::make_tuple(382, 50, 392, 85));
  EXPECT_EQ(last.colour, (platform::Rgb{0, 0, 0}));
  EXPECT_EQ(last.pen_width, 2);
  EXPECT_EQ(hp.tick_count() - t0, 1400u + 31u + 700u);
}

// A missing curve file still draws the title and raises no message box.
TEST_F(CurveFile, PictureWithoutCurveFileStillShowsTheTitle) {
  HeadlessPlatform hp;
  show_startup_picture(hp, (dir_ / "missing.atr").string());
  EXPECT_EQ(hp.splash()->count(DrawKind::LINE), 0);
  EXPECT_EQ(hp.splash()->count(DrawKind::TEXT), 1);
  EXPECT_TRUE(hp.message_boxes().empty());
}

// The bounds allow one pixel beyond the 400 by 290 area, for the extra pixel drawn right of and
// above each point: 80 + 400 + 1 = 481 and 398 - 290 - 1 = 107.
TEST(ShippedCurve, FitsTheFreeAreaOfThePicture) {
  // The curve must stay inside the panel and below the title: x in 0..400,
  // y in 0..290 above the origin (80, 398).
  std::ifstream file(std::string(ZV_SOURCE_DIR) + "/resources/logo.atr");
  ASSERT_TRUE(file);
  RecordingCanvas dc;
  const int points =
      DISPLAYATTRAKTOR(dc, 80, 398, std::string(ZV_SOURCE_DIR) + "/resources/logo.atr");
  EXPECT_GT(points, 1000);
  for (const DrawOp& op : dc.ops()) {
    EXPECT_GE(op.x1, 80);
    EXPECT_LE(op.x1, 481);
    EXPECT_GE(op.y1, 397 - 290);
    EXPECT_LE(op.y1, 398);
  }
}

}  // namespace
}  // namespace zv::ui
