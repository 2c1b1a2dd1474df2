// Sweep summaries drawn offscreen and looked at pixel by pixel: the band filled
// translucent in its variable's colour, the median line over it, background around.
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QImage>
#include <cmath>

#include "platform/qt/qt_plot_figure.h"
#include "ui/plot_summary.h"

namespace zv::platform::qt {
namespace {

constexpr int kW = 800, kH = 500;

// Over t = 0..10: a rising band 2..6 above 0.3 t around its middle, and a flat
// band -4..-2 around -3.
SummaryTable rising_and_flat() {
  SummaryTable t;
  SummaryVariable a{"a", {}, {}, {}, {}}, b{"b", {}, {}, {}, {}};
  for (int i = 0; i <= 20; ++i) {
    const double time = i / 2.0;
    t.time.push_back(time);
    for (SummaryVariable* v : {&a, &b}) v->mean.push_back(0);
    a.p05.push_back(2 + 0.3 * time);
    a.p50.push_back(4 + 0.3 * time);
    a.p95.push_back(6 + 0.3 * time);
    b.p05.push_back(-4);
    b.p50.push_back(-3);
    b.p95.push_back(-2);
  }
  t.variables = {a, b};
  return t;
}

// The band figure drawn at kW x kH, with the plot kept for its pixel mapping.
struct Drawn {
  QCustomPlot plot;
  QImage image;
  explicit Drawn(const BandFigure& f) {
    plot.resize(kW, kH);
    show_band_figure(plot, f);
    image = plot.toPixmap(kW, kH).toImage();
  }
  QColor at(double x, double y) const {
    return image.pixelColor(static_cast<int>(std::lround(plot.xAxis->coordToPixel(x))),
                            static_cast<int>(std::lround(plot.yAxis->coordToPixel(y))));
  }
  // True when a pixel within `r` of (x, y) is close to colour c.
  bool near_colour(double x, double y, Rgb c, int r = 2) const {
    const int px = static_cast<int>(std::lround(plot.xAxis->coordToPixel(x)));
    const int py = static_cast<int>(std::lround(plot.yAxis->coordToPixel(y)));
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        const QColor q = image.pixelColor(px + dx, py + dy);
        if (std::abs(q.red() - c.r) + std::abs(q.green() - c.g) + std::abs(q.blue() - c.b) < 90)
          return true;
      }
    return false;
  }
};

// Colour c laid at BAND_ALPHA over the white background.
QColor tint(Rgb c) {
  const auto mix = [](int v) { return (v * BAND_ALPHA + 255 * (255 - BAND_ALPHA) + 127) / 255; };
  return QColor(mix(c.r), mix(c.g), mix(c.b));
}

bool close(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
         std::abs(a.blue() - b.blue()) <= 3;
}

TEST(BandPixels, InsideTheBandIsTintedOutsideIsBackgroundAndTheMedianRunsThrough) {
  BandFigure f;
  ASSERT_EQ(ui::build_summary_plot(rising_and_flat(), {}, f).problem, ui::PlotProblem::NONE);
  Drawn d(f);
  const Rgb a = f.bands.at(0).colour, b = f.bands.at(1).colour;
  ASSERT_FALSE(a == b);
  const QColor white(255, 255, 255);
  // Off the grid lines (every 2 in t and in value) and left of the legend.
  for (const double t : {0.7, 3.3, 5.1}) {
    const double lo = 2 + 0.3 * t, mid = 4 + 0.3 * t, hi = 6 + 0.3 * t;
    for (const double y : {lo + 0.5, mid - 0.9, mid + 0.9, hi - 0.5})
      EXPECT_TRUE(close(d.at(t, y), tint(a))) << t << " " << y << " " << d.at(t, y).name().data();
    for (const double y : {lo - 0.5, hi + 0.5})
      EXPECT_TRUE(close(d.at(t, y), white)) << t << " " << y << " " << d.at(t, y).name().data();
    EXPECT_TRUE(d.near_colour(t, mid, a)) << t;
    EXPECT_FALSE(d.near_colour(t, mid - 0.9, a, 3)) << t;  // a line, not a filled median
    // The flat band of the other variable in its own colour, below the first.
    for (const double y : {-3.7, -2.3}) EXPECT_TRUE(close(d.at(t, y), tint(b))) << t << " " << y;
    EXPECT_TRUE(d.near_colour(t, -3, b)) << t;
    EXPECT_TRUE(close(d.at(t, -1.3), white)) << t;
  }
}

TEST(BandPixels, LegendListsEachMedianBeforeItsBand) {
  BandFigure f;
  ASSERT_EQ(ui::build_summary_plot(rising_and_flat(), {}, f).problem, ui::PlotProblem::NONE);
  Drawn d(f);
  ASSERT_EQ(d.plot.legend->itemCount(), 4);
  const char* kNames[] = {"a, median", "a, 5-95 %", "b, median", "b, 5-95 %"};
  for (int i = 0; i < 4; ++i) {
    auto* item = qobject_cast<QCPPlottableLegendItem*>(d.plot.legend->item(i));
    ASSERT_NE(item, nullptr) << i;
    EXPECT_EQ(item->plottable()->name(), kNames[i]);
  }
  EXPECT_TRUE(d.plot.legend->visible());
}

TEST(BandPixels, AGapInTheTableLeavesTheBandOpenThere) {
  SummaryTable t = rising_and_flat();
  t.variables.pop_back();
  // No values from t = 4 to t = 6: neither band nor median there.
  for (std::size_t i = 8; i <= 12; ++i)
    for (std::vector<double>* column :
         {&t.variables[0].p05, &t.variables[0].p50, &t.variables[0].p95})
      (*column)[i] = std::nan("");
  BandFigure f;
  ASSERT_EQ(ui::build_summary_plot(t, {}, f).problem, ui::PlotProblem::NONE);
  Drawn d(f);
  const Rgb a = f.bands.at(0).colour;
  EXPECT_TRUE(close(d.at(5, 4.3), QColor(255, 255, 255))) << d.at(5, 4.3).name().data();
  EXPECT_FALSE(d.near_colour(5, 5.5, a, 3));
  EXPECT_TRUE(close(d.at(2.5, 4.3), tint(a))) << d.at(2.5, 4.3).name().data();
  EXPECT_TRUE(close(d.at(7.5, 6.3), tint(a))) << d.at(7.5, 6.3).name().data();
}

}  // namespace
}  // namespace zv::platform::qt
