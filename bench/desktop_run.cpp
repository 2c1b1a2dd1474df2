// The cost of watching a run: one long run of a model in the desktop program (Qt
// offscreen, the result window and a plot window open and following the run)
// against the same run through the batch path, on a quiet machine and again with
// another busy process on it. Prints the processor and wall times of both and the
// ratio of processor times; exit status 1 when a ratio passes the bar.
// Usage: desktop_run_bench [MODEL.MOD [END [BAR]]]
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "charts/chart_store.h"
#include "cli/batch_host.h"
#include "cli/run_options.h"
#include "commands/run_commands.h"
#include "commands/run_settings.h"
#include "platform/qt/qt_platform.h"
#include "ui/command_ids.h"
#include "ui/main_frame.h"
#include "ui/run_host.h"

namespace {

using Clock = std::chrono::steady_clock;

// Processor seconds this process has used so far, in all its threads.
double processor_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Wall and processor seconds of one piece of work.
struct Cost {
  double wall = 1e300, processor = 1e300;
};

// Runs `work` and returns what it cost.
template <class Work>
Cost measured(Work&& work) {
  const auto t0 = Clock::now();
  const double p0 = processor_seconds();
  work();
  return {std::chrono::duration<double>(Clock::now() - t0).count(), processor_seconds() - p0};
}

// Another process that keeps one core busy until it is killed (or half an hour passes).
class BusyNeighbour {
 public:
  BusyNeighbour() {
    pid_ = fork();
    if (pid_ == 0) {
      alarm(1800);
      volatile unsigned long spin = 0;
      for (;;) spin = spin + 1;
    }
  }
  ~BusyNeighbour() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  BusyNeighbour(const BusyNeighbour&) = delete;
  BusyNeighbour& operator=(const BusyNeighbour&) = delete;

 private:
  pid_t pid_ = -1;
};

zv::RunSettings settings(const std::string& model, const std::string& end) {
  zv::RunSettings s;
  s.model = model;
  s.times.push_back(zv::time_option("--end", end));
  return s;
}

// The cost of one run of the loaded model in ZV.
Cost timed_run(zv::ZVDATA& zv) {
  return measured([&] {
    const zv::RunReport r = zv::run_start_command(zv, {});
    if (r.err != zv::ERROK) std::fprintf(stderr, "run ended with message %d\n", r.err);
  });
}

Cost batch_run(const zv::RunSettings& s) {
  auto zv = std::make_unique<zv::ZVDATA>();
  std::ostringstream quiet;
  zv::cli::BatchHost host(quiet);
  zv->HOST = &host;
  if (zv::cli::prepare_batch_run(*zv, s, quiet) != 0) {
    std::fprintf(stderr, "%s", quiet.str().c_str());
    std::exit(2);
  }
  return timed_run(*zv);
}

// The cost of one run of the loaded model in ZV as the Start command makes it, with
// the host it gives a run (whose last redraw of the result window is counted).
Cost timed_desktop_run(zv::ZVDATA& zv, zv::platform::Platform& platform) {
  const Cost c = measured([&] {
    zv::ui::RunHost host(platform, [] {});
    zv.HOST = &host;
    const zv::RunReport r = zv::run_start_command(zv, {});
    if (r.err != zv::ERROK) std::fprintf(stderr, "run ended with message %d\n", r.err);
  });
  zv.HOST = &platform;
  return c;
}

// The lesser of each figure.
Cost least(const Cost& a, const Cost& b) {
  return {std::min(a.wall, b.wall), std::min(a.processor, b.processor)};
}

// The least costs of each side in one round, and both rounds.
struct Times {
  Cost desktop, batch;
};
struct Rounds {
  Times quiet, loaded;
};

// Prints one round's figures; true when its processor-time ratio is within `bar`.
bool report(const char* shown, const char* machine, const Times& t, double bar) {
  const double ratio = t.desktop.processor / t.batch.processor;
  std::printf(
      "desktop run with %s, %s: processor %.3f s (wall %.3f s), batch run: processor %.3f s "
      "(wall %.3f s), processor ratio %.3f (bar %.2f)\n",
      shown, machine, t.desktop.processor, t.desktop.wall, t.batch.processor, t.batch.wall, ratio,
      bar);
  std::fflush(stdout);  // each round as it ends: a loaded round can take long
  return ratio <= bar;
}

// The desktop program on S's model with the result window and a plot window of
// every recorded variable open (or one of them, or none), and the batch path, run
// in turn so that a machine busy with other work slows both alike; the least
// seconds of `repeats` runs of each, on a quiet machine and with a busy neighbour.
Rounds runs_in_turn(const zv::RunSettings& s, int repeats, bool result_window, bool plot_window,
                    const char* shown, double bar) {
  auto zv = std::make_unique<zv::ZVDATA>();
  zv::platform::qt::QtPlatform platform;
  zv->HOST = &platform;
  zv::ui::TMAIN frame(*zv, platform, "");
  if (!frame.SETUPWINDOW()) std::exit(2);
  frame.open_model(s.model);
  std::ostringstream quiet;
  zv::apply_session_switches(*zv, s);
  if (zv::cli::apply_run_options(*zv, s, quiet) != 0) std::exit(2);
  if (result_window) frame.command(zv::ui::W_RES);
  // A short run first, so that the plot window has charts to open on.
  const double end = zv->SDESCR.TEND.DIG;
  zv->SDESCR.TEND.DIG = zv->SDESCR.TSTART.DIG + zv->SDESCR.TSTEP.DIG * 10;
  timed_desktop_run(*zv, platform);
  zv->SDESCR.TEND.DIG = end;
  if (plot_window && !frame.plots().open_window({{}, "", false, false, zv::ui::PLOT_WINDOW_POINTS}))
    std::exit(2);
  QApplication::processEvents();
  const auto round = [&] {
    Times t;
    for (int i = 0; i < repeats; ++i) {
      t.batch = least(t.batch, batch_run(s));
      t.desktop = least(t.desktop, timed_desktop_run(*zv, platform));
      // Each run's charts go again, as a user deletes them: a full chart store would
      // stop the next run with a message box nobody answers.
      zv::DELLASTCHARTS(zv->CHARTS);
    }
    return t;
  };
  Rounds r;
  r.quiet = round();
  report(shown, "quiet machine", r.quiet, bar);
  {
    const BusyNeighbour neighbour;
    r.loaded = round();
  }
  report(shown, "another busy process", r.loaded, bar);
  platform.close_window(platform.frame_window());
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::string model =
      argc > 1 ? argv[1] : std::string(ZV_SOURCE_DIR) + "/bench/models/predator_prey.MOD";
  const std::string end = argc > 2 ? argv[2] : "20000";
  const double bar = argc > 3 ? std::atof(argv[3]) : 1.1;
  const zv::RunSettings s = settings(model, end);
  constexpr int kRepeats = 4;
  // ZV_BENCH_WINDOWS=result, =plot or =none opens only that window or none, to see
  // what costs.
  const std::string windows = qEnvironmentVariable("ZV_BENCH_WINDOWS", "both").toStdString();
  const char* shown = windows == "plot"     ? "a plot window"
                      : windows == "result" ? "the result window"
                      : windows == "none"   ? "no window"
                                            : "the result and a plot window";
  const Rounds r = runs_in_turn(s, kRepeats, windows == "result" || windows == "both",
                                windows == "plot" || windows == "both", shown, bar);
  const auto within = [bar](const Times& t) {
    return t.desktop.processor <= bar * t.batch.processor;
  };
  return within(r.quiet) && within(r.loaded) ? 0 : 1;
}
