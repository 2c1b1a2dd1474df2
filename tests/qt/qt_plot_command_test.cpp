// zorvek plot from the command line: the picture it writes, and its refusals; of
// a model's runs, and of a sweep summary table.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "cli/commands.h"
#include "platform/qt/qt_plot_figure.h"
#include "ui/plot_builder.h"

namespace zv {
namespace {

// ZV_SOURCE_DIR comes from the build, so the example models are read from the source tree.
const std::string kExamples = std::string(ZV_SOURCE_DIR) + "/examples/";

// The exit status and standard error of one run; standard output is dropped.
struct Outcome {
  int status;
  std::string err;
};

// Puts the "plot" subcommand first and runs the CLI on in-memory streams, as if it were called
// from a shell.
Outcome plot(cli::Args args) {
  args.insert(args.begin(), "plot");
  std::ostringstream out, err;
  const int status = cli::run_cli(args, out, err);
  return {status, err.str()};
}

TEST(PlotCommand, LoopRunsAreDrawnIntoAPictureOfTheAskedSize) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("loop.png").toStdString();
  const Outcome o = plot({kExamples + "growth_loop.MOD", "--out", path, "--size", "640x400"});
  ASSERT_EQ(o.status, 0) << o.err;
  const QImage image(QString::fromStdString(path));
  ASSERT_EQ(image.size(), QSize(640, 400));
  // The five runs of the loop: five curve colours of the palette in the picture.
  const std::tuple<int, int, int> kPalette[] = {
      {31, 119, 180}, {214, 39, 40}, {44, 160, 44}, {255, 127, 14}, {148, 103, 189}};
  std::set<std::tuple<int, int, int>> seen;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      seen.insert({c.red(), c.green(), c.blue()});
    }
  for (const auto& colour : kPalette) EXPECT_TRUE(seen.count(colour)) << std::get<0>(colour);
}

TEST(PlotCommand, PhasePlotAndVectorFormats) {
  QTemporaryDir dir;
  for (const char* name : {"pp.svg", "pp.pdf"}) {
    const std::string path = dir.filePath(name).toStdString();
    const Outcome o =
        plot({kExamples + "predator_prey.MOD", "--out", path, "--y", "pred", "--x", "prey"});
    ASSERT_EQ(o.status, 0) << o.err;
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Over 1000 bytes shows that a real drawing was written in each format, picked by the file
    // extension.
    EXPECT_GT(file.size(), 1000) << name;
  }
}

TEST(PlotCommand, RefusalsExitTwoWithAMessageAndWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case kCases[] = {
      {{"--out", "a.jpg"}, "unknown picture format"},
      {{"--out", "a.png", "--y", "nope"}, "no variable 'nope'"},
      {{"--out", "a.png", "--y", "prey", "--y", "hunt"}, "'hunt' is not recorded"},
      {{"--out", "a.png", "--x", "births2"}, "no variable 'births2'"},
      {{"--out", "a.png", "--size", "800"}, "WIDTHxHEIGHT"},
      {{"--out", "a.png", "--size", "0x10"}, "WIDTHxHEIGHT"},
  };
  QTemporaryDir dir;
  for (const Case& c : kCases) {
    cli::Args args = {kExamples + "predator_prey.MOD"};
    for (std::string a : c.args) {
      // A prefix test: arguments starting with "a." become paths in the temporary directory, so
      // any file written by mistake would show up in the emptiness check below.
      if (a.rfind("a.", 0) == 0) a = dir.filePath(QString::fromStdString(a)).toStdString();
      args.push_back(a);
    }
    const Outcome o = plot(args);
    EXPECT_EQ(o.status, 2) << c.message;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
  }
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// Its parent directory does not exist, so writing fails with status 1 rather than the refusal
// status 2.
TEST(PlotCommand, UnwritableFileExitsOneAndLeavesNoPartialFile) {
  QTemporaryDir dir;
  const QString missing = dir.filePath("missing");
  const Outcome o =
      plot({kExamples + "predator_prey.MOD", "--out", (missing + "/pp.png").toStdString()});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("cannot write"), std::string::npos) << o.err;
  // Neither the picture nor its missing directory was created.
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// Writes TEXT into DIR/NAME; its path.
std::string write_table(const QTemporaryDir& dir, const char* name, const std::string& text) {
  const std::string path = dir.filePath(name).toStdString();
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// A summary of two variables over t = 0..10, each with a wide band around its median.
std::string two_band_summary() {
  // Columns are time, then name_mean, name_p05, name_p50 and name_p95 for each variable; for t = 2
  // the row is 2,0,-1,2,5,0,-5,-2,1, a band 6 wide around each median.
  std::string text = "time,up_mean,up_p05,up_p50,up_p95,down_mean,down_p05,down_p50,down_p95\n";
  for (int t = 0; t <= 10; ++t) {
    const std::string u = std::to_string(t), d = std::to_string(-t);
    text += u + ",0," + std::to_string(t - 3) + "," + u + "," + std::to_string(t + 3) + ",0," +
            std::to_string(-t - 3) + "," + d + "," + std::to_string(-t + 3) + "\n";
  }
  return text;
}

// How many pixels of IMAGE are within 3 of colour c on every channel.
int pixels_near(const QImage& image, const QColor& c) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor p = image.pixelColor(x, y);
      // Each comparison adds 1 to n when true and 0 when false.
      n += std::abs(p.red() - c.red()) <= 3 && std::abs(p.green() - c.green()) <= 3 &&
           std::abs(p.blue() - c.blue()) <= 3;
    }
  return n;
}

// Colour I of the palette laid translucent over white, as a band is filled.
QColor band_tint(std::size_t i) {
  const platform::Rgb c = ui::curve_colour(i);
  const int a = platform::qt::BAND_ALPHA;
  // Blends the colour with white at alpha a, rounded to nearest: v = 255 gives (65025 + 127) / 255
  // = 255, so white stays white.
  const auto mix = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
  return QColor(mix(c.r), mix(c.g), mix(c.b));
}

TEST(PlotSummary, EveryVariableOrTheChosenOnesAreDrawnAsBands) {
  QTemporaryDir dir;
  const std::string table = write_table(dir, "sweep.CSV", two_band_summary());
  const std::string all = dir.filePath("all.png").toStdString();
  const std::string one = dir.filePath("one.png").toStdString();
  Outcome o = plot({table, "--out", all, "--size", "640x400"});
  ASSERT_EQ(o.status, 0) << o.err;
  // Without --size the picture is 800x500, and choosing only "down" draws it in palette colour 0,
  // so colours go by drawing order and not by column.
  o = plot({table, "--out", one, "--y", "down"});
  ASSERT_EQ(o.status, 0) << o.err;
  const QImage both(QString::fromStdString(all)), down(QString::fromStdString(one));
  ASSERT_EQ(both.size(), QSize(640, 400));
  ASSERT_EQ(down.size(), QSize(800, 500));
  // Each band covers a good part of the plot in its tint; the lines in full colour.
  EXPECT_GT(pixels_near(both, band_tint(0)), 5000);
  EXPECT_GT(pixels_near(both, band_tint(1)), 5000);
  EXPECT_GT(pixels_near(down, band_tint(0)), 5000);
  EXPECT_LT(pixels_near(down, band_tint(1)), 100);  // only down, in the first colour
  const platform::Rgb line = ui::curve_colour(0);
  // The median line is drawn in the full, unblended colour.
  EXPECT_GT(pixels_near(down, QColor(line.r, line.g, line.b)), 300);
}

TEST(PlotSummary, RefusalsExitTwoNamingTheFileAndWriteNothing) {
  QTemporaryDir dir;
  const std::string good = write_table(dir, "good.csv", two_band_summary());
  const std::string bad_cell =
      write_table(dir, "cell.csv", "time,x_mean,x_p05,x_p50,x_p95\n0,1,1,1,1\n1,1,one,1,1\n");
  const std::string full = write_table(dir, "full.csv", "run,time,x,error\n1,0,1,0\n");
  const std::string empty = write_table(dir, "empty.csv", "time,x_mean,x_p05,x_p50,x_p95\n");
  const std::string out = dir.filePath("out.png").toStdString();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case kCases[] = {
      {{good, "--out", out, "--end", "5"}, "--end does not go with a sweep summary"},
      {{good, "--out", out, "--set", "k=2"}, "--set does not go with a sweep summary"},
      {{good, "--out", out, "--stats"}, "--stats does not go"},
      {{good, "--out", out, "--x", "up"}, "--x does not go with a sweep summary"},
      {{good, "--out", out, "--y", "up", "--y", "sideways"}, good + " has no variable 'sideways'"},
      {{good, "--out", out, "--y", "up_p50"}, "no variable 'up_p50'"},
      {{bad_cell, "--out", out}, bad_cell + ": line 3: 'one' in column x_p05 is not a number"},
      {{full, "--out", out}, full + ": line 1: "},
      {{empty, "--out", out}, empty + ": line 2: no rows"},
      {{dir.filePath("none.csv").toStdString(), "--out", out}, "none.csv: "},
      {{good, "--out", dir.filePath("a.gif").toStdString()}, "unknown picture format"},
  };
  for (const Case& c : kCases) {
    const Outcome o = plot(c.args);
    EXPECT_EQ(o.status, 2) << c.message << ": " << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
  }
  // Only the four tables are present: out.png and a.gif were never written.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);  // the tables only
}

TEST(PlotSummary, UnwritableFileExitsOneAndLeavesNoPartialFile) {
  QTemporaryDir dir;
  const std::string table = write_table(dir, "s.csv", two_band_summary());
  const QString missing = dir.filePath("missing");
  const Outcome o = plot({table, "--out", (missing + "/s.png").toStdString()});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("cannot write"), std::string::npos) << o.err;
  // Only s.csv is left; no partial picture and no directory were created.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
}

}  // namespace
}  // namespace zv
