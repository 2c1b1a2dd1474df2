// zorvek plot from the command line: the picture it writes, and its refusals.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "cli/commands.h"

namespace zv {
namespace {

const std::string kExamples = std::string(ZV_SOURCE_DIR) + "/examples/";

struct Outcome {
  int status;
  std::string err;
};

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
      if (a.rfind("a.", 0) == 0) a = dir.filePath(QString::fromStdString(a)).toStdString();
      args.push_back(a);
    }
    const Outcome o = plot(args);
    EXPECT_EQ(o.status, 2) << c.message;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
  }
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(PlotCommand, UnwritableFileExitsOneAndLeavesNoPartialFile) {
  QTemporaryDir dir;
  const QString missing = dir.filePath("missing");
  const Outcome o =
      plot({kExamples + "predator_prey.MOD", "--out", (missing + "/pp.png").toStdString()});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("cannot write"), std::string::npos) << o.err;
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

}  // namespace
}  // namespace zv
