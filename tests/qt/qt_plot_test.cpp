// Plots drawn offscreen and looked at pixel by pixel, the plot files, and the
// plot window's tools.
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "../common/test_model.h"
#include "commands/model_commands.h"
#include "commands/run_commands.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_plot_figure.h"
#include "platform/qt/qt_plot_offscreen.h"
#include "platform/qt/qt_plot_windows.h"
#include "session/zvdata.h"
#include "ui/main_frame.h"
#include "ui/plot_builder.h"

namespace zv::platform::qt {
namespace {

using testing_support::define_model;
using testing_support::set_start;
using testing_support::var;

constexpr int kW = 800, kH = 500;

// A model run as the Start command runs it, recording every equation variable.
class PlotRun : public ::testing::Test {
 protected:
  void SetUp() override {
    INITSIMDESCR(zv.SDESCR);
    zv.SDESCR.STEP.DIG = 0.01;
    zv.SDESCR.MAXSTEP.DIG = 0.01;
    zv.SDESCR.TSTEP.DIG = 0.01;
  }
  void run(double tend) {
    zv.SDESCR.TEND.DIG = tend;
    for (int i = 0; i < zv.ACTMOD.equation_count(); ++i) zv.ACTMOD.VDESCR[i].REC = true;
    ASSERT_EQ(run_start_command(zv, {}).err, ERROK);
  }
  PlotFigure figure(ui::PlotRequest request) {
    PlotFigure f;
    EXPECT_EQ(ui::build_plot(zv.CHARTS, request, f).problem, ui::PlotProblem::NONE);
    return f;
  }
  ZVDATA zv;
};

// The figure drawn at kW x kH, with the plot kept for its pixel mapping.
struct Drawn {
  QCustomPlot plot;
  QImage image;
  explicit Drawn(const PlotFigure& f) {
    plot.resize(kW, kH);
    show_figure(plot, f);
    image = plot.toPixmap(kW, kH).toImage();
  }
  QPoint at(double x, double y) const {
    return {static_cast<int>(std::lround(plot.xAxis->coordToPixel(x))),
            static_cast<int>(std::lround(plot.yAxis->coordToPixel(y)))};
  }
  // True when a pixel within `r` of p is close to colour c.
  bool near_colour(QPoint p, Rgb c, int r = 2) const {
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        const QPoint q = p + QPoint(dx, dy);
        if (!image.rect().contains(q)) continue;
        const QColor px = image.pixelColor(q);
        if (std::abs(px.red() - c.r) + std::abs(px.green() - c.g) + std::abs(px.blue() - c.b) < 90)
          return true;
      }
    return false;
  }
};

TEST_F(PlotRun, StraightLineCrossesThePlotAreaCornerToCorner) {
  define_model(zv, {"x. = 1"});
  run(10);
  const PlotFigure f = figure({{"x"}, "", false, false, 0});
  Drawn d(f);
  const QRect area = d.plot.axisRect()->rect();
  // The axes end where the line does: (0, 0) and (10, 10) are the area's corners.
  EXPECT_LE((d.at(0, 0) - area.bottomLeft()).manhattanLength(), 2);
  EXPECT_LE((d.at(10, 10) - area.topRight()).manhattanLength(), 2);
  const Rgb c = f.curves[0].colour;
  for (double s : {0.2, 1.0, 2.5, 5.0, 7.5, 9.8}) EXPECT_TRUE(d.near_colour(d.at(s, s), c)) << s;
  // Away from the diagonal there is no curve.
  EXPECT_FALSE(d.near_colour(d.at(2, 8), c, 4));
  EXPECT_FALSE(d.near_colour(d.at(8, 2), c, 4));
}

TEST_F(PlotRun, ThreeLoopRunsGiveThreeColoursAndThreeLegendEntries) {
  define_model(zv, {"x. = k"});
  zv.LDESCR.ON = true;
  zv.LDESCR.REF = static_cast<std::int16_t>(var(zv, "k"));
  zv.LDESCR.LSTART.DIG = 1;
  zv.LDESCR.LEND.DIG = 3;
  zv.LDESCR.LSTEP.DIG = 1;
  run(2);
  const PlotFigure f = figure({{"x"}, "", false, false, 0});
  ASSERT_EQ(f.curves.size(), 3u);
  Drawn d(f);
  ASSERT_EQ(d.plot.legend->itemCount(), 3);
  std::set<std::tuple<int, int, int>> colours;
  for (int k = 0; k < 3; ++k) {
    const Rgb c = f.curves[static_cast<std::size_t>(k)].colour;
    colours.insert({c.r, c.g, c.b});
    // Each run's line x = k t shows in its colour, away from the legend.
    EXPECT_TRUE(d.near_colour(d.at(0.5, 0.5 * (k + 1)), c)) << k;
  }
  EXPECT_EQ(colours.size(), 3u);
  auto* item = qobject_cast<QCPPlottableLegendItem*>(d.plot.legend->item(2));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->plottable()->name(), "k 3.000");
}

TEST_F(PlotRun, HarmonicOscillatorPhasePlotIsAClosedCurve) {
  define_model(zv, {"x. = v", "v. = -x"});
  set_start(zv, "x", 1);
  run(2 * M_PI + 0.01);
  const PlotFigure f = figure({{"v"}, "x", false, false, 0});
  ASSERT_EQ(f.curves.size(), 1u);
  const PlotCurve& c = f.curves[0];
  // It comes back to where it started.
  EXPECT_NEAR(c.x.front(), c.x.back(), 0.02);
  EXPECT_NEAR(c.y.front(), c.y.back(), 0.02);
  Drawn d(f);
  // All round the ring (its four extremes lie on the frame, which half hides them).
  for (int deg = 15; deg < 360; deg += 30) {
    const double a = deg * M_PI / 180;
    const QPoint p = d.at(std::cos(a), -std::sin(a));
    EXPECT_TRUE(d.near_colour(p, c.colour)) << deg;
  }
  EXPECT_FALSE(d.near_colour(d.at(0, 0), c.colour, 6));  // a ring, not a filled disc
}

TEST(PlotPixels, SingleSpikeAmongAMillionPointsShows) {
  PlotFigure f;
  PlotCurve c;
  c.colour = {214, 39, 40};
  const int n = 1000000;
  for (int i = 0; i < n; ++i) {
    c.x.push_back(i);
    c.y.push_back(i == 654321 ? 1.0 : 0.0);
  }
  f.curves.push_back(c);
  f.x.linear = {0, 1e6, 2e5};
  f.y.linear = {-0.2, 1.2, 0.2};
  for (std::size_t keep : {std::size_t{0}, std::size_t{4000}}) {
    PlotFigure g = f;
    ui::thin_curve(g.curves[0].x, g.curves[0].y, keep);
    Drawn d(g);
    EXPECT_TRUE(d.near_colour(d.at(654321, 0.9), c.colour)) << keep;
    EXPECT_TRUE(d.near_colour(d.at(654321, 1.0), c.colour)) << keep;
    EXPECT_FALSE(d.near_colour(d.at(300000, 0.9), c.colour, 4)) << keep;
  }
}

TEST(PlotFiles, EachFormatIsWrittenWhole) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  PlotFigure f;
  f.curves.push_back({"x", {31, 119, 180}, {0, 1, 2}, {0, 1, 4}});
  struct Case {
    const char* name;
    ImageFormat format;
    QByteArray start;
  };
  const Case kCases[] = {{"a.png", ImageFormat::PNG, "\x89PNG"},
                         {"a.svg", ImageFormat::SVG, "<?xml"},
                         {"a.pdf", ImageFormat::PDF, "%PDF"}};
  for (const Case& c : kCases) {
    const QString path = dir.filePath(c.name);
    std::string error;
    ASSERT_TRUE(render_plot_offscreen(f, 640, 400, path.toStdString(), c.format, error)) << error;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith(c.start)) << c.name;
    if (c.format == ImageFormat::SVG) {
      EXPECT_TRUE(bytes.contains("</svg>"));
    }
    if (c.format == ImageFormat::PDF) {
      EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
    }
    if (c.format == ImageFormat::PNG) {
      const QImage image = QImage::fromData(bytes, "PNG");
      EXPECT_EQ(image.size(), QSize(640, 400));
    }
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);  // no temporaries left
}

TEST(PlotFiles, UnwritableFolderFailsWithAReasonAndLeavesNothing) {
  QTemporaryDir dir;
  PlotFigure f;
  f.curves.push_back({"x", {0, 0, 0}, {0, 1}, {0, 1}});
  std::string error;
  const std::string path = dir.filePath("missing/a.png").toStdString();
  EXPECT_FALSE(render_plot_offscreen(f, 100, 100, path, ImageFormat::PNG, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}

TEST(PlotWindows, WindowKeepsTheUsersZoomUntilADoubleClick) {
  QtPlatform qp;
  ZVDATA zv;
  zv.HOST = &qp;
  ui::TMAIN frame(zv, qp, "");
  ASSERT_TRUE(frame.SETUPWINDOW());
  ASSERT_NE(qp.plot_windows(), nullptr);
  PlotFigure f;
  f.curves.push_back({"x", {31, 119, 180}, {0, 1, 2}, {0, 1, 4}});
  f.x.linear = {0, 2, 0.5};
  f.y.linear = {0, 4, 1};
  f.y.logarithmic = {0.1, 10, 1};
  f.y.log_possible = true;
  const WindowId id = qp.plot_windows()->open_plot({"Plot x", "", 10, 10, 500, 350}, f);
  ASSERT_NE(id, NO_WINDOW);
  PlotWindow* w = qp.plots().window(id);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(qp.plots().sub_window(id)->windowTitle(), "Plot x");
  EXPECT_TRUE(qp.plots().sub_window(id)->isVisible());
  EXPECT_DOUBLE_EQ(w->plot().xAxis->range().upper, 2);

  // A run adds points: the axes follow while the user has not moved the view.
  f.curves[0].x.push_back(3);
  f.curves[0].y.push_back(9);
  f.x.linear = {0, 3, 0.5};
  ASSERT_TRUE(qp.plot_windows()->update_plot(id, f));
  EXPECT_DOUBLE_EQ(w->plot().xAxis->range().upper, 3);

  // The wheel zooms; later points keep that view.
  QCustomPlot& plot = w->plot();
  const QPointF centre = plot.axisRect()->rect().center();
  QWheelEvent wheel(centre, plot.mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&plot, &wheel);
  EXPECT_TRUE(w->user_moved());
  const QCPRange zoomed = plot.xAxis->range();
  EXPECT_LT(zoomed.size(), 3.0);
  f.x.linear = {0, 4, 1};
  ASSERT_TRUE(qp.plot_windows()->update_plot(id, f));
  EXPECT_DOUBLE_EQ(plot.xAxis->range().upper, zoomed.upper);

  // A double click goes back to the figure's own ranges.
  QMouseEvent dbl(QEvent::MouseButtonDblClick, centre, plot.mapToGlobal(centre), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&plot, &dbl);
  EXPECT_FALSE(w->user_moved());
  EXPECT_DOUBLE_EQ(plot.xAxis->range().upper, 4);

  // The log scale of y uses the figure's log range.
  w->set_log(false, true);
  EXPECT_EQ(plot.yAxis->scaleType(), QCPAxis::stLogarithmic);
  EXPECT_DOUBLE_EQ(plot.yAxis->range().lower, 0.1);

  // The mouse over the plot shows where it is.
  QMouseEvent move(QEvent::MouseMove, centre, plot.mapToGlobal(centre), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&plot, &move);
  EXPECT_TRUE(w->readout().startsWith("x = ")) << w->readout().toStdString();

  // Closed by the user: the window is gone for the program.
  qp.plots().sub_window(id)->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(qp.plot_windows()->plot_open(id));
  EXPECT_FALSE(qp.plot_windows()->update_plot(id, f));
  qp.close_window(qp.frame_window());
}

TEST(PlotWindows, LogScalesLeaveOutWhatTheyCannotShow) {
  QtPlatform qp;
  ZVDATA zv;
  zv.HOST = &qp;
  ui::TMAIN frame(zv, qp, "");
  ASSERT_TRUE(frame.SETUPWINDOW());
  PlotFigure f;
  f.curves.push_back({"x", {31, 119, 180}, {0, 1, 2, 4}, {5, 1, 0, 16}});
  f.x.linear = {0, 4, 1};
  f.x.logarithmic = {1, 10, 1};
  f.x.log_possible = true;
  f.y.linear = {0, 16, 4};
  f.y.logarithmic = {1, 100, 1};
  f.y.log_possible = true;
  const WindowId id = qp.plot_windows()->open_plot({"Plot x", "", 10, 10, 500, 350}, f);
  PlotWindow* w = qp.plots().window(id);
  ASSERT_NE(w, nullptr);
  QCPGraph* graph = w->plot().graph(0);
  ASSERT_EQ(graph->dataCount(), 4);
  // A log time axis has no place for t = 0: that point goes, and no line starts there.
  w->set_log(true, true);   // x
  w->set_log(false, true);  // and y
  graph = w->plot().graph(0);
  ASSERT_EQ(graph->dataCount(), 3);
  EXPECT_DOUBLE_EQ(graph->data()->at(0)->key, 1);
  // A value of zero on a log y axis breaks the line rather than joining across it.
  EXPECT_TRUE(std::isnan(graph->data()->at(1)->value));
  EXPECT_DOUBLE_EQ(graph->data()->at(2)->value, 16);
  // Back on linear scales every point is there again.
  w->set_log(true, false);
  w->set_log(false, false);
  EXPECT_EQ(w->plot().graph(0)->dataCount(), 4);

  // A file drawn on a log time axis leaves the point out too.
  f.x.log = true;
  Drawn d(f);
  EXPECT_EQ(d.plot.graph(0)->dataCount(), 3);
  qp.close_window(qp.frame_window());
}

TEST(PlotWindows, OverlapKeepsPlotWindowsReadable) {
  QtPlatform qp;
  ZVDATA zv;
  zv.HOST = &qp;
  ui::TMAIN frame(zv, qp, "");
  ASSERT_TRUE(frame.SETUPWINDOW());
  PlotFigure f;
  f.curves.push_back({"x", {31, 119, 180}, {0, 1, 2}, {0, 1, 4}});
  std::vector<WindowId> ids;
  for (int i = 0; i < 2; ++i)
    ids.push_back(qp.plot_windows()->open_plot({"Plot x", "", 10, 10, 500, 350}, f));
  QMdiSubWindow* sub = qp.plots().sub_window(ids[0]);
  ASSERT_NE(sub, nullptr);
  ASSERT_NE(sub->mdiArea(), nullptr);
  sub->mdiArea()->resize(1000, 800);
  sub->mdiArea()->cascadeSubWindows();
  for (WindowId id : ids) {
    const QSize size = qp.plots().sub_window(id)->size();
    EXPECT_GE(size.width(), 400) << size.width() << "x" << size.height();
    EXPECT_GE(size.height(), 250) << size.width() << "x" << size.height();
  }
  qp.close_window(qp.frame_window());
}

}  // namespace
}  // namespace zv::platform::qt
