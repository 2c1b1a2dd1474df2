// zorvek and its desktop part: which starts ask for the desktop part, that zorvek
// becomes it with the same arguments and exit status, where it looks for it, and
// what a start says when it is missing.
#include "cli/desktop_part.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/invocation.h"
#include "common/cli_run.h"

extern char** environ;

namespace zv::cli {
namespace {

namespace fs = std::filesystem;

const std::string kExamples = std::string(ZV_TEST_DATA_DIR) + "/../../examples/";

struct Ran {
  int status = -1;
  std::string out, err;
};

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs PROGRAM with ARGS (argv[0] is "zorvek", as from the PATH), its outputs
// kept in files of DIR; the exit status, or -1 when it did not exit normally.
Ran run_program(const fs::path& program, const Args& args, const fs::path& dir) {
  const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> words = {"zorvek"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  Ran ran;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    ran.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  ran.out = read_text(out);
  ran.err = read_text(err);
  return ran;
}

TEST(Invocation, TheDesktopIsAskedForWithoutACommandOrByALoneModelFile) {
  struct Case {
    Args args;
    InvocationKind kind;
    std::string model;
    bool picture;
    Args batch;
  };
  const Case cases[] = {
      {{}, InvocationKind::DESKTOP, "", true, {}},
      {{"--no-splash"}, InvocationKind::DESKTOP, "", false, {}},
      {{"models/m.MOD"}, InvocationKind::DESKTOP, "models/m.MOD", true, {"models/m.MOD"}},
      {{"--no-splash", "x.mod"}, InvocationKind::DESKTOP, "x.mod", false, {"x.mod"}},
      {{".mod"}, InvocationKind::BATCH, "", true, {".mod"}},  // a name too short to be a model
      {{"models/sir.zvm"}, InvocationKind::DESKTOP, "models/sir.zvm", true, {"models/sir.zvm"}},
      {{".zvm"}, InvocationKind::BATCH, "", true, {".zvm"}},
      {{"-x.MOD"}, InvocationKind::BATCH, "", true, {"-x.MOD"}},
      {{"a.MOD", "b.MOD"}, InvocationKind::BATCH, "", true, {"a.MOD", "b.MOD"}},
      {{"check", "m.MOD"}, InvocationKind::BATCH, "", true, {"check", "m.MOD"}},
      {{"--version"}, InvocationKind::BATCH, "", true, {"--version"}},
      {{"plot", "m.MOD", "--out", "p.png"},
       InvocationKind::DRAWING,
       "",
       true,
       {"plot", "m.MOD", "--out", "p.png"}},
      {{"--no-splash", "plot"}, InvocationKind::DRAWING, "", false, {"plot"}},
      {{"run", "plot"}, InvocationKind::BATCH, "", true, {"run", "plot"}},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"zorvek"};
    for (const std::string& a : c.args) argv.push_back(a.c_str());
    const Invocation inv = read_invocation(static_cast<int>(argv.size()), argv.data());
    const std::string shown = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(inv.kind, c.kind) << shown;
    EXPECT_EQ(inv.model, c.model) << shown;
    EXPECT_EQ(inv.startup_picture, c.picture) << shown;
    EXPECT_EQ(inv.batch, c.batch) << shown;
  }
}

// A folder of its own for each test, gone afterwards.
class DesktopPart : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zv_desktop_part_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A copy of the built zorvek at RELATIVE under the folder, with nothing beside it.
  fs::path lone_launcher(const std::string& relative) {
    const fs::path to = dir_ / relative;
    fs::create_directories(to.parent_path());
    fs::copy_file(ZV_BINARY, to);
    return to;
  }

  // A stand-in desktop part at PATH: a script that prints its arguments and exits 7.
  static void write_stand_in(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\nprintf '%s|' \"$@\"\nexit 7\n";
    fs::permissions(path, fs::perms::owner_all);
  }

  fs::path dir_;
};

TEST_F(DesktopPart, TheDataFilesAreFoundFromTheLauncherOfThePart) {
  // Build tree: the data files beside the part, and the launcher too.
  fs::create_directories(dir_ / "build" / "share" / "zorvek");
  EXPECT_EQ(fs::path(launcher_of((dir_ / "build" / "zorvek-desktop").string())),
            dir_ / "build" / "zorvek");
  // Installed: the launcher in bin, which desktop_part_places leads back from.
  const fs::path launcher = dir_ / "prefix" / "bin" / "zorvek";
  const std::string part = desktop_part_places(launcher.string())[1];
  EXPECT_EQ(fs::path(launcher_of(part)), launcher);
}

#if ZV_DESKTOP_PART_BUILT
TEST_F(DesktopPart, TheInstalledLauncherBecomesThePartInLibexecWithTheSameArgumentsAndStatus) {
  const fs::path launcher = lone_launcher("prefix/bin/zorvek");
  const std::vector<std::string> places = desktop_part_places(launcher.string());
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(fs::path(places[0]), launcher.parent_path() / "zorvek-desktop");
  EXPECT_NE(places[1].find("libexec"), std::string::npos) << places[1];
  write_stand_in(places[1]);
  const Ran desktop = run_program(launcher, {"--no-splash", "a.MOD"}, dir_);
  EXPECT_EQ(desktop.status, 7) << desktop.err;
  EXPECT_EQ(desktop.out, "--no-splash|a.MOD|");
  const Ran plot = run_program(launcher, {"plot", "m.MOD", "--out", "p.png"}, dir_);
  EXPECT_EQ(plot.status, 7) << plot.err;
  EXPECT_EQ(plot.out, "plot|m.MOD|--out|p.png|");
  // A batch command never leaves the launcher.
  const Ran version = run_program(launcher, {"--version"}, dir_);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("zorvek ", 0), 0u) << version.out;

  // The part beside the launcher (build tree) goes first.
  write_stand_in(places[0]);
  std::ofstream(places[1]) << "#!/bin/sh\nexit 9\n";
  EXPECT_EQ(run_program(launcher, {}, dir_).status, 7);
}

TEST_F(DesktopPart, AMissingPartIsNamedWithWhereItWasLookedFor) {
  const fs::path launcher = lone_launcher("bin/zorvek");
  const std::vector<std::string> places = desktop_part_places(launcher.string());
  const Args asks_for_part[] = {
      {}, {"--no-splash"}, {"m.MOD"}, {"plot", "m.MOD", "--out", "p.png"}};
  for (const Args& args : asks_for_part) {
    const Ran ran = run_program(launcher, args, dir_);
    EXPECT_EQ(ran.status, 127) << ran.err;
    EXPECT_NE(ran.err.find("desktop part of zorvek is not installed"), std::string::npos)
        << ran.err;
    for (const std::string& place : places)
      EXPECT_NE(ran.err.find(place), std::string::npos) << ran.err;
  }
  // Every other command goes on without it.
  const Ran check = run_program(launcher, {"check", kExamples + "predator_prey.MOD"}, dir_);
  EXPECT_EQ(check.status, 0) << check.err;
  const Ran help = run_program(launcher, {"--help"}, dir_);
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("\n  plot "), std::string::npos) << help.out;
}

TEST_F(DesktopPart, APartThatCannotBeStartedGivesItsReason) {
  const fs::path launcher = lone_launcher("bin/zorvek");
  const fs::path part = desktop_part_places(launcher.string())[0];
  std::ofstream(part) << "not a program\n";
  fs::permissions(part, fs::perms::owner_read | fs::perms::owner_write);
  const Ran ran = run_program(launcher, {}, dir_);
  EXPECT_EQ(ran.status, 126);
  EXPECT_NE(ran.err.find("cannot start the desktop part " + part.string()), std::string::npos)
      << ran.err;
}

// `zorvek plot` through the desktop part of the build: the picture, and the same
// refusals and exit status as the plot command run in this process.
TEST_F(DesktopPart, PlotFromTheLauncherDrawsAndRefusesAsThePlotCommandDoes) {
  const fs::path png = dir_ / "pp.png";
  const Ran drawn = run_program(
      ZV_BINARY, {"plot", kExamples + "predator_prey.MOD", "--out", png.string()}, dir_);
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  EXPECT_EQ(read_text(png).substr(0, 8), "\x89PNG\r\n\x1a\n");

  const Args refused[] = {
      {"plot", kExamples + "predator_prey.MOD", "--out", (dir_ / "p.gif").string()},
      {"plot", kExamples + "predator_prey.MOD", "--out", png.string(), "--size", "0x9"},
      {"plot", kExamples + "predator_prey.MOD", "--out", png.string(), "--y", "nothing"},
      {"plot", kExamples + "no_such_model.MOD", "--out", png.string()},
      {"plot", "--out"},
  };
  for (const Args& args : refused) {
    const Ran ran = run_program(ZV_BINARY, args, dir_);
    const testing_support::Result here = testing_support::run(args);
    EXPECT_NE(ran.status, 0) << args.back();
    EXPECT_EQ(ran.status, here.status) << args.back();
    EXPECT_EQ(ran.err, here.err) << args.back();
  }
}
#else
// A build without Qt has no desktop part: every start stays in zorvek, and no
// command shows the overview of the commands as a usage error.
TEST_F(DesktopPart, WithoutThePartEveryStartStaysInZorvek) {
  const Ran none = run_program(ZV_BINARY, {}, dir_);
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("\n  plot "), std::string::npos) << none.err;
  const Ran plot = run_program(
      ZV_BINARY, {"plot", kExamples + "predator_prey.MOD", "--out", (dir_ / "p.png").string()},
      dir_);
  EXPECT_EQ(plot.status, 1);
  EXPECT_NE(plot.err.find("built without Qt"), std::string::npos) << plot.err;
}
#endif

}  // namespace
}  // namespace zv::cli
