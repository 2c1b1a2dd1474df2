#include "cli/temporary_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "base/safe_file.h"
#include "cli/commands.h"

namespace zv::cli {
namespace {

namespace fs = std::filesystem;

// A fresh folder of its own, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "zorvek-tmp-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  int count() const {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(path_)) ++n;
    return n;
  }

 private:
  std::string path_;
};

void touch(const std::string& path) { std::ofstream(path) << "x"; }

TEST(TemporaryRegistry, ListsRemovesAndForgets) {
  const TempFolder dir;
  TemporaryRegistry r;
  for (const char* name : {"a", "b", "c"}) {
    touch(dir.file(name));
    r.created(dir.file(name));
  }
  EXPECT_EQ(r.listed(), 3);
  r.gone(dir.file("b"));  // renamed over its target: no longer ours to remove
  r.gone(dir.file("never listed"));
  EXPECT_EQ(r.listed(), 2);
  r.remove_all();
  EXPECT_EQ(r.listed(), 0);
  EXPECT_FALSE(fs::exists(dir.file("a")));
  EXPECT_TRUE(fs::exists(dir.file("b")));
  EXPECT_FALSE(fs::exists(dir.file("c")));
}

// More temporaries than entries, or a path longer than an entry holds: those go
// unlisted, the others are still removed, and nothing is overrun.
TEST(TemporaryRegistry, AFullListOrALongPathIsPassedOver) {
  const TempFolder dir;
  TemporaryRegistry r;
  r.created(std::string(PATH_MAX + 10, 'x'));
  EXPECT_EQ(r.listed(), 0);
  for (int i = 0; i < 20; ++i) {
    touch(dir.file(std::to_string(i)));
    r.created(dir.file(std::to_string(i)));
  }
  EXPECT_EQ(r.listed(), 8);
  r.remove_all();
  EXPECT_EQ(dir.count(), 12);
}

// In a child process: a writer with the registry is half way through its file
// when the signal comes. The child ends by that signal, the old file is intact and
// no temporary is left. A signal the program was started to ignore stays ignored.
TEST(SignalCleanup, ASignalRemovesTheTemporaryAndStillEndsTheProgram) {
  struct Case {
    int sig;
    bool ignored_at_start;
  };
  const Case cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGINT, true}};
  for (const Case& c : cases) {
    const TempFolder dir;
    const std::string target = dir.file("out.csv");
    { std::ofstream(target) << "old"; }
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (c.ignored_at_start) std::signal(c.sig, SIG_IGN);
      TemporaryRegistry registry;
      SignalCleanup cleanup(registry);
      SafeFileWriter w(&registry);
      if (!w.open(target)) ::_exit(3);
      w.write("new, half way");
      ::raise(c.sig);
      ::_exit(registry.listed() == 1 ? 4 : 5);  // only reached when the signal is ignored
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (c.ignored_at_start) {
      ASSERT_TRUE(WIFEXITED(status)) << c.sig;
      EXPECT_EQ(WEXITSTATUS(status), 4);
    } else {
      ASSERT_TRUE(WIFSIGNALED(status)) << c.sig;
      EXPECT_EQ(WTERMSIG(status), c.sig);
      EXPECT_EQ(dir.count(), 1) << "a temporary was left after signal " << c.sig;
    }
    std::ifstream in(target);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "old") << c.sig;
  }
}

// The handlers in place before a command come back after it.
TEST(SignalCleanup, TheEarlierHandlersComeBack) {
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before), 0);
  {
    TemporaryRegistry r;
    SignalCleanup cleanup(r);
    struct sigaction during {};
    ::sigaction(SIGTERM, nullptr, &during);
    EXPECT_NE(during.sa_handler, before.sa_handler);
  }
  struct sigaction after {};
  ::sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// An exception out of a command ends it with a message and exit status 1, and the
// files it was writing are left as they were: the temporary of the writer on the
// unwound stack, and any one still listed.
TEST(RunGuarded, AnExceptionEndsTheCommandWithNothingHalfWritten) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    const char* message;
  };
  const Case cases[] = {
      {"bad_alloc", [] { throw std::bad_alloc(); }, "zorvek run: not enough memory"},
      {"system_error",
       [] {
         throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                 "cannot start a thread");
       },
       "zorvek run: the system refused: cannot start a thread"},
      {"other", [] { throw std::runtime_error("odd"); }, "zorvek run: stopped by a failure: odd"},
  };
  for (const Case& c : cases) {
    const TempFolder dir;
    { std::ofstream(dir.file("out.csv")) << "old"; }
    touch(dir.file("leftover"));
    TemporaryRegistry r;
    r.created(dir.file("leftover"));
    std::ostringstream err;
    const int status = run_guarded(
        "zorvek run",
        [&] {
          SafeFileWriter w(&r);
          if (!w.open(dir.file("out.csv"))) return 9;
          w.write("half");
          c.fail();
          return 0;
        },
        r, err);
    EXPECT_EQ(status, 1) << c.name;
    EXPECT_EQ(err.str().rfind(c.message, 0), 0u) << c.name << ": " << err.str();
    EXPECT_NE(err.str().find("no output file was changed"), std::string::npos) << err.str();
    EXPECT_EQ(dir.count(), 1) << c.name;
    EXPECT_EQ(r.listed(), 0) << c.name;
  }
  std::ostringstream err;
  TemporaryRegistry r;
  EXPECT_EQ(run_guarded(
                "zorvek run", [] { return 7; }, r, err),
            7);
  EXPECT_TRUE(err.str().empty());
}

}  // namespace
}  // namespace zv::cli
