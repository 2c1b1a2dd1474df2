// The output files of the batch commands through the real program, where the user
// meets them: a file is replaced only when complete (a full disk, a signal), "-"
// is standard output, an empty name or the model file itself is refused, and a
// file that cannot be written is found before the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "common/file_size_limit.h"

namespace zv::cli {
namespace {

namespace fs = std::filesystem;

const std::string kExamples = std::string(ZV_TEST_DATA_DIR) + "/../../examples/";

// A fresh folder of its own with a copy of the logistic model as m.MOD.
class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "zorvek-out-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
    fs::copy_file(kExamples + "logistic.MOD", file("m.MOD"));
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }
  // The names in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(path_)) n.push_back(e.path().filename());
    std::sort(n.begin(), n.end());
    return n;
  }

 private:
  std::string path_;
};

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct Outcome {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out, err;
};

// Starts the real program with ARGS in folder CWD, its outputs into OUT and ERR;
// the process id. UNSET names environment variables the program does not get.
pid_t start(const std::vector<std::string>& args, const std::string& cwd, const std::string& out,
            const std::string& err, const std::vector<std::string>& unset = {}) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  std::vector<char*> argv;
  std::string program = ZV_BINARY;
  argv.push_back(program.data());
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (const std::string& name : unset) ::unsetenv(name.c_str());
  if (::chdir(cwd.c_str()) != 0) ::_exit(120);
  const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (o < 0 || e < 0) ::_exit(121);
  ::dup2(o, 1);
  ::dup2(e, 2);
  ::execv(program.c_str(), argv.data());
  ::_exit(122);
}

// The exit status of process PID, or 128 + the signal that ended it.
int finish(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// Runs the real program to its end in the folder CWD; its outputs are kept in
// files beside the test's folder, so that they never show in its listing.
Outcome run_binary(const std::vector<std::string>& args, const std::string& cwd,
                   const std::vector<std::string>& unset = {}) {
  const std::string out = cwd + ".out", err = cwd + ".err";
  Outcome o;
  o.status = finish(start(args, cwd, out, err, unset));
  o.out = read_bytes(out);
  o.err = read_bytes(err);
  fs::remove(out);
  fs::remove(err);
  return o;
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Every command refuses an output name that is empty or is the model file itself
// (by spelling, through a symbolic or a hard link), before it writes anything.
TEST(OutputFiles, AnEmptyNameOrTheModelItselfIsRefused) {
  const Folder dir;
  fs::create_symlink("m.MOD", dir.file("link.MOD"));
  fs::create_hard_link(dir.file("m.MOD"), dir.file("hard.csv"));
  const std::string model = read_bytes(dir.file("m.MOD"));
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  std::vector<Case> cases = {
      {{"run", "m.MOD", "--out", "m.MOD"}, "zorvek run: --out m.MOD is the model file m.MOD"},
      {{"run", "m.MOD", "--out", "link.MOD"}, "zorvek run: --out link.MOD is the model file"},
      {{"run", "m.MOD", "--out", "./hard.csv"}, "zorvek run: --out ./hard.csv is the model file"},
      {{"run", "m.MOD", "--format", "tsp", "--out", "m.MOD.dat"}, "--out m.MOD is the model"},
      {{"run", "m.MOD", "--out", ""}, "zorvek run: --out is empty; name a file"},
      {{"sweep", "m.MOD", "--out", "m.MOD"}, "zorvek sweep: --out m.MOD is the model file"},
      {{"sweep", "m.MOD", "--out", ""}, "zorvek sweep: --out is empty; name a file"},
      {{"report", "m.MOD", "link.MOD"}, "zorvek report: OUT link.MOD is the model file"},
      {{"report", "m.MOD", ""}, "zorvek report: OUT is empty; name a file"},
  };
#if ZV_DESKTOP_PART_BUILT
  cases.push_back({{"plot", "m.MOD", "--out", "m.MOD"}, "zorvek plot: --out m.MOD is the model"});
  cases.push_back({{"plot", "m.MOD", "--out", ""}, "zorvek plot: --out is empty; name a file"});
  cases.push_back({{"plot", "m.MOD", "--out", "-"}, "a picture goes to a file"});
#endif
  for (const Case& c : cases) {
    const Outcome o = run_binary(c.args, dir.path());
    EXPECT_EQ(o.status, 2) << c.args[0] << " " << c.args.back() << "\n" << o.err;
    EXPECT_TRUE(has(o.err, c.message)) << o.err;
    EXPECT_TRUE(o.out.empty()) << c.args[0];
  }
  EXPECT_EQ(read_bytes(dir.file("m.MOD")), model);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"hard.csv", "link.MOD", "m.MOD"}));
}

// "-" is standard output, as tools take it: no file of that name appears.
TEST(OutputFiles, DashIsStandardOutput) {
  const Folder dir;
  struct Case {
    std::vector<std::string> args;
    const char* opening;
  };
  const Case cases[] = {
      {{"run", "m.MOD", "--out", "-"}, "time,N:0\r\n0,10\r\n"},
      {{"sweep", "m.MOD", "--out", "-", "--end", "1"}, "run,time,N,error\n1,0,10,0\n"},
      {{"report", "m.MOD", "-"}, "Zorvek Model Version"},
  };
  for (const Case& c : cases) {
    const Outcome o = run_binary(c.args, dir.path());
    EXPECT_EQ(o.status, 0) << c.args[0] << "\n" << o.err;
    EXPECT_EQ(o.out.rfind(c.opening, 0), 0u) << c.args[0] << ": " << o.out.substr(0, 80);
  }
  EXPECT_EQ(dir.names(), std::vector<std::string>{"m.MOD"});
}

// A file that cannot be written is found before the run (no end-of-run message),
// and the message names the file and the system's reason.
TEST(OutputFiles, AnUnwritableFileIsFoundBeforeTheRun) {
  const Folder dir;
  fs::create_directory(dir.file("folder"));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  std::vector<Case> cases = {
      {{"run", "m.MOD", "--out", "no/x.csv"},
       "Charts Error 84 : cannot open chart file no/x.csv (No such file or directory)"},
      {{"run", "m.MOD", "--out", "folder"},
       "Charts Error 84 : cannot open chart file folder (Is a directory)"},
      {{"run", "m.MOD", "--format", "tsp", "--out", "no/x.dat"},
       "Charts Error 84 : cannot open chart file no/x.H (No such file or directory)"},
      {{"sweep", "m.MOD", "--out", "no/x.csv"},
       "Charts Error 84 : cannot open chart file no/x.csv (No such file or directory)"},
      {{"report", "m.MOD", "no/x.DOC"},
       "Error 118 : cannot open file no/x.DOC (No such file or directory)"},
      {{"report", "m.MOD", "no/x.DOC", "--lang", "de"},
       "Fehler 118 : Fehler beim \xc3\x96"
       "ffnen der Datei no/x.DOC (No such file or directory)"},
  };
#if ZV_DESKTOP_PART_BUILT
  cases.push_back({{"plot", "m.MOD", "--out", "no/x.png"},
                   "zorvek plot: cannot write no/x.png: No such file or directory"});
#endif
  for (const Case& c : cases) {
    const Outcome o = run_binary(c.args, dir.path());
    EXPECT_EQ(o.status, 1) << c.args[0] << " " << c.args[3 % c.args.size()] << "\n" << o.err;
    EXPECT_TRUE(has(o.err, c.message)) << o.err;
    EXPECT_FALSE(has(o.err, "Simulation End")) << "ran before finding out:\n" << o.err;
  }
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"folder", "m.MOD"}));
}

// A disk that fills while the output is written (a file size limit, a full device)
// keeps the old file byte for byte, leaves no temporary, and says which file and why.
TEST(OutputFiles, AFullDiskKeepsTheOldFile) {
  const Folder dir;
  struct Case {
    std::vector<std::string> args;
    std::string file;
    rlim_t limit;  // the largest file the program may write, inherited from here
    std::string message;
  };
  const Case cases[] = {
      {{"run", "m.MOD", "--end", "2000", "--out", "old.csv"},
       "old.csv",
       4096,
       "Charts Error 82 : chart exceeds disk space old.csv (File too large)"},
      {{"run", "m.MOD", "--format", "excel", "--end", "2000", "--out", "old.xls"},
       "old.xls",
       4096,
       "Charts Error 82 : chart exceeds disk space old.xls (File too large)"},
      {{"sweep", "m.MOD", "--samples", "50", "--out", "old.csv"},
       "old.csv",
       4096,
       "Charts Error 82 : chart exceeds disk space old.csv (File too large)"},
      {{"report", "m.MOD", "old.DOC"},
       "old.DOC",
       256,
       "Error 119 : not enough disk space old.DOC (File too large)"},
      {{"run", "m.MOD", "--out", "/dev/full"},
       "",
       4096,
       "Charts Error 82 : chart exceeds disk space /dev/full (No space left on device)"},
  };
  for (const Case& c : cases) {
    if (!c.file.empty()) write_bytes(dir.file(c.file), "the old content\r\n");
    Outcome o;
    {
      // A write past the limit fails with EFBIG, as on a full disk.
      testing_support::FileSizeLimit limit(c.limit);
      o = run_binary(c.args, dir.path());
    }
    EXPECT_EQ(o.status, 1) << c.args[0] << "\n" << o.err;
    EXPECT_TRUE(has(o.err, c.message)) << o.err;
    if (!c.file.empty()) {
      EXPECT_EQ(read_bytes(dir.file(c.file)), "the old content\r\n") << c.args[0];
      fs::remove(dir.file(c.file));
    }
    EXPECT_EQ(dir.names(), std::vector<std::string>{"m.MOD"}) << "left: " << c.args[0];
  }
}

// The temporaries a command is writing, when one shows in the folder.
std::vector<std::string> temporaries(const Folder& dir, const std::string& target) {
  std::vector<std::string> found;
  for (const std::string& n : dir.names())
    if (n.rfind(target + ".~", 0) == 0) found.push_back(n);
  return found;
}

// Ctrl-C (or the system's SIGTERM) while the output is being written: the program
// ends by that signal, the old file is whole and no temporary is left. Before, the
// old file was gone and a truncated one, or the temporary of a sweep, was left.
TEST(OutputFiles, ASignalWhileWritingKeepsTheOldFile) {
  struct Case {
    std::vector<std::string> args;
    int sig;
  };
  const std::vector<std::string> long_run = {"run",      "m.MOD", "--end", "200000",
                                             "--record", "0.1",   "--out", "old.csv"};
  const std::vector<std::string> long_sweep = {"sweep",  "m.MOD", "--samples", "100000",
                                               "--jobs", "1",     "--out",     "old.csv"};
  const Case cases[] = {
      {long_run, SIGINT}, {long_run, SIGTERM}, {long_sweep, SIGINT}, {long_sweep, SIGTERM}};
  for (const Case& c : cases) {
    const Folder dir;
    write_bytes(dir.file("old.csv"), "the old content\r\n");
    const pid_t pid = start(c.args, dir.path(), "/dev/null", "/dev/null");
    ASSERT_GT(pid, 0);
    // A run writes its file after the run: wait until the temporary is there.
    bool seen = false;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!seen && std::chrono::steady_clock::now() < give_up) {
      seen = !temporaries(dir, "old.csv").empty();
      if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::kill(pid, c.sig);
    const int status = finish(pid);
    ASSERT_TRUE(seen) << c.args[0] << ": no temporary appeared (status " << status << ")";
    EXPECT_EQ(status, 128 + c.sig) << c.args[0];
    EXPECT_EQ(read_bytes(dir.file("old.csv")), "the old content\r\n") << c.args[0];
    EXPECT_TRUE(temporaries(dir, "old.csv").empty()) << c.args[0] << " " << c.sig;
  }
}

// The report's text is the same German file whatever language the messages take.
TEST(OutputFiles, ReportTakesTheLanguageOfItsMessages) {
  const Folder dir;
  EXPECT_EQ(run_binary({"report", "m.MOD", "en.DOC", "--lang", "en"}, dir.path()).status, 0);
  EXPECT_EQ(run_binary({"report", "m.MOD", "de.DOC", "--lang", "de"}, dir.path()).status, 0);
  EXPECT_EQ(read_bytes(dir.file("en.DOC")), read_bytes(dir.file("de.DOC")));
  EXPECT_TRUE(has(read_bytes(dir.file("de.DOC")), "Gleichungen und Funktionen :\r\n"));
  EXPECT_EQ(run_binary({"report", "m.MOD", "x.DOC", "--lang", "fr"}, dir.path()).status, 2);
}

#if ZV_DESKTOP_PART_BUILT
// Qt's notes about its own set-up stay off a batch command's output: without
// XDG_RUNTIME_DIR, Qt would say so on every plot.
TEST(OutputFiles, PlotKeepsQtsNotesOffItsOutput) {
  const Folder dir;
  fs::create_directory(dir.file("tmp"));
  ::setenv("TMPDIR", dir.file("tmp").c_str(), 1);
  const Outcome o =
      run_binary({"plot", "m.MOD", "--out", "p.png"}, dir.path(), {"XDG_RUNTIME_DIR"});
  ::unsetenv("TMPDIR");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_FALSE(has(o.err, "XDG_RUNTIME_DIR")) << o.err;
  EXPECT_FALSE(has(o.err, "QStandardPaths")) << o.err;
  EXPECT_GT(fs::file_size(dir.file("p.png")), 0u);
}
#endif

}  // namespace
}  // namespace zv::cli
