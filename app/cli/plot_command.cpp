// zorvek plot: runs a model as `run` does and draws its recorded variables, every
// run overlaid, into an image file (PNG, SVG or PDF by the extension), with no
// window and no display.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "cli/batch_host.h"
#include "cli/commands.h"
#include "cli/run_options.h"
#include "commands/run_commands.h"
#include "model/stack_reader.h"
#include "ui/plot_builder.h"

#ifdef ZV_WITH_QT
#include "platform/qt/qt_plot_offscreen.h"
#endif

namespace zv::cli {
namespace {

struct PlotCommandOptions {
  RunSettings run;
  std::string out;
  std::vector<std::string> y;
  std::string x;
  std::string size = "800x500";
};

// The largest picture side we draw; larger ones are almost surely a typing error.
constexpr int kMaxSide = 20000;

// Reads "WIDTHxHEIGHT"; false unless both are whole numbers from 1 to kMaxSide.
bool parse_size(const std::string& text, int& width, int& height) {
  const auto x = text.find_first_of("xX");
  if (x == std::string::npos || x == 0 || x + 1 == text.size()) return false;
  const auto number = [](const std::string& s, int& v) {
    if (s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    v = std::stoi(s);
    return v >= 1 && v <= kMaxSide;
  };
  return number(text.substr(0, x), width) && number(text.substr(x + 1), height);
}

// Every variable named on the command line must be a recorded variable of the
// model; 0, or 2 with the message on err.
int check_names(const ZVDATA& zv, const PlotCommandOptions& o, std::ostream& err) {
  std::vector<std::string> names = o.y;
  if (!o.x.empty()) names.push_back(o.x);
  for (const std::string& name : names) {
    std::int16_t idx = -1;
    if (!LOOKVAR(zv.ACTMOD, name, idx)) {
      err << "zorvek plot: the model has no variable '" << name << "'\n";
      return 2;
    }
    if (idx >= zv.ACTMOD.equation_count() || !zv.ACTMOD.VDESCR[idx].REC) {
      err << "zorvek plot: '" << name
          << "' is not recorded (only recorded equation variables have charts)\n";
      return 2;
    }
  }
  return 0;
}

// Draws the charts of the run into the file; the exit status.
int draw(const ZVDATA& zv, const PlotCommandOptions& o, platform::ImageFormat format, int width,
         int height, std::ostream& err) {
  ui::PlotRequest request;
  request.y = o.y;
  request.x = o.x;
  // More points than the picture has pixel columns show nothing more; the
  // thinning keeps every extreme, so no spike is lost.
  request.max_points = static_cast<std::size_t>(width) * 8;
  platform::PlotFigure figure;
  const ui::PlotOutcome outcome = ui::build_plot(zv.CHARTS, request, figure);
  if (outcome.problem == ui::PlotProblem::NOTHING_RECORDED) {
    err << "zorvek plot: the run recorded nothing to draw\n";
    return 2;
  }
  if (outcome.problem == ui::PlotProblem::NOT_RECORDED) {
    err << "zorvek plot: the run recorded no values of '" << outcome.name << "'\n";
    return 2;
  }
#ifdef ZV_WITH_QT
  std::string error;
  if (!platform::qt::render_plot_offscreen(figure, width, height, o.out, format, error)) {
    err << "zorvek plot: cannot write " << o.out << ": " << error << "\n";
    return 1;
  }
  return 0;
#else
  (void)format, (void)width, (void)height;
  err << "zorvek plot: this build of zorvek draws no plots (built without Qt)\n";
  return 1;
#endif
}

// Checks the arguments, runs the model and draws it; the exit status.
int plot_model(PlotCommandOptions& o, std::ostream& err) {
  platform::ImageFormat format = platform::ImageFormat::PNG;
  if (!ui::image_format_of(o.out, format)) {
    err << "zorvek plot: " << o.out << ": unknown picture format (use .png, .svg or .pdf)\n";
    return 2;
  }
  int width = 0, height = 0;
  if (!parse_size(o.size, width, height)) {
    err << "zorvek plot: --size " << o.size << ": expected WIDTHxHEIGHT in pixels, e.g. 800x500\n";
    return 2;
  }
  ZVDATA zv;
  BatchHost host(err);
  zv.HOST = &host;
  o.run.command = "plot";
  if (const int status = prepare_batch_run(zv, o.run, err); status != 0) return status;
  if (const int status = check_names(zv, o, err); status != 0) return status;

  const int ran = run_prepared_model(zv, o.run, err);
  if (const int status = draw(zv, o, format, width, height, err); status != 0) return status;
  return ran;
}

}  // namespace

Subcommand add_plot_command(CLI::App& program) {
  auto o = std::make_shared<PlotCommandOptions>();
  CLI::App* cmd = program.add_subcommand(
      "plot", "run a model and draw its recorded variables, every run overlaid, into a picture");
  add_run_options(*cmd, o->run);
  cmd->add_option("--out", o->out, "the picture: .png, .svg or .pdf")
      ->required()
      ->type_name("FILE");
  cmd->add_option("--y", o->y, "a recorded variable to draw (repeatable; default: all of them)")
      ->type_name("NAME")
      ->allow_extra_args(false);
  cmd->add_option("--x", o->x, "draw against this recorded variable instead of time (phase plot)")
      ->type_name("NAME");
  cmd->add_option("--size", o->size, "picture size in pixels (default 800x500)")
      ->type_name("WIDTHxHEIGHT");
  return {cmd, [o](std::ostream&, std::ostream& err) { return plot_model(*o, err); }};
}

}  // namespace zv::cli
