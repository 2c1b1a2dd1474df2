// The cost of watching a run: one long run of a model in the desktop program (Qt
// offscreen, the result window and a plot window open and following the run)
// against the same run through the batch path. Prints both times and their ratio;
// exit status 1 when the ratio passes the bar.
// Usage: desktop_run_bench [MODEL.MOD [END [BAR]]]
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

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

zv::RunSettings settings(const std::string& model, const std::string& end) {
  zv::RunSettings s;
  s.model = model;
  s.times.push_back(zv::time_option("--end", end));
  return s;
}

// Seconds of one run of the loaded model in ZV.
double timed_run(zv::ZVDATA& zv) {
  const auto t0 = Clock::now();
  const zv::RunReport r = zv::run_start_command(zv, {});
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  if (r.err != zv::ERROK) std::fprintf(stderr, "run ended with message %d\n", r.err);
  return s;
}

double batch_run(const zv::RunSettings& s) {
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

// Seconds of one run of the loaded model in ZV as the Start command makes it, with
// the host it gives a run (whose last redraw of the result window is counted).
double timed_desktop_run(zv::ZVDATA& zv, zv::platform::Platform& platform) {
  const auto t0 = Clock::now();
  {
    zv::ui::RunHost host(platform, [] {});
    zv.HOST = &host;
    const zv::RunReport r = zv::run_start_command(zv, {});
    if (r.err != zv::ERROK) std::fprintf(stderr, "run ended with message %d\n", r.err);
  }
  zv.HOST = &platform;
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The desktop program on S's model with the result window and a plot window of
// every recorded variable open (or one of them, or none), and the batch path, run
// in turn so that a machine busy with other work slows both alike; the least
// seconds of `repeats` runs of each.
struct Times {
  double desktop = 1e300, batch = 1e300;
};
Times runs_in_turn(const zv::RunSettings& s, int repeats, bool result_window, bool plot_window) {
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
  Times t;
  for (int i = 0; i < repeats; ++i) {
    t.batch = std::min(t.batch, batch_run(s));
    t.desktop = std::min(t.desktop, timed_desktop_run(*zv, platform));
  }
  platform.close_window(platform.frame_window());
  return t;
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
  const Times t = runs_in_turn(s, kRepeats, windows == "result" || windows == "both",
                               windows == "plot" || windows == "both");
  const double ratio = t.desktop / t.batch;
  const char* shown = windows == "plot"     ? "a plot window"
                      : windows == "result" ? "the result window"
                      : windows == "none"   ? "no window"
                                            : "the result and a plot window";
  std::printf("desktop run with %s: %.3f s, batch run: %.3f s, ratio %.3f (bar %.2f)\n", shown,
              t.desktop, t.batch, ratio, bar);
  return ratio <= bar ? 0 : 1;
}
