// zorvek plot: runs a model as `run` does and draws its recorded variables, every
// run overlaid, into an image file (PNG, SVG or PDF by the extension), with no
// window and no display; or draws a sweep summary table as median lines in bands.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/safe_file.h"
#include "cli/batch_host.h"
#include "cli/commands.h"
#include "cli/output_files.h"
#include "cli/run_options.h"
#include "commands/run_commands.h"
#include "commands/summary_table.h"
#include "model/stack_reader.h"
#include "ui/plot_builder.h"
#include "ui/plot_summary.h"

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

#ifdef ZV_WITH_QT
// Writes the picture's BYTES into the file OUT through a temporary that WATCH knows
// of; the exit status, with the message on err.
int write_picture(const std::string& bytes, const std::string& out, TemporaryWatch& watch,
                  std::ostream& err) {
  if (bytes.empty()) {
    err << "zorvek plot: cannot write " << out << ": the plot could not be drawn\n";
    return 1;
  }
  SafeFileWriter file(&watch);
  if (file.open(out)) {
    file.write(bytes);
    if (file.commit() == SafeCommit::DONE) return 0;
  }
  const int why = file.error_number();
  err << "zorvek plot: cannot write " << out << ": "
      << (why != 0 ? std::strerror(why) : "the file could not be written") << "\n";
  return 1;
}
#endif

// Draws the charts of the run into the file; the exit status.
int draw(const ZVDATA& zv, const PlotCommandOptions& o, platform::ImageFormat format, int width,
         int height, TemporaryWatch& watch, std::ostream& err) {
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
  return write_picture(platform::qt::plot_offscreen_bytes(figure, width, height, format), o.out,
                       watch, err);
#else
  (void)format, (void)width, (void)height, (void)watch;
  err << "zorvek plot: this build of zorvek draws no plots (built without Qt)\n";
  return 1;
#endif
}

// The picture's file: named, not standard output, not the model or table drawn.
// 0, or 2 with the message on err.
int check_picture_file(const PlotCommandOptions& o, std::ostream& err) {
  if (o.out == kStandardOutput) {
    err << "zorvek plot: --out -: a picture goes to a file (.png, .svg or .pdf), not to "
           "standard output\n";
    return 2;
  }
  return check_output_names("zorvek plot", "--out", {o.out}, o.run.model, err);
}

// Whether the picture's file can be written, found before any work is done: 0, or
// 1 with the message on err.
int probe_picture_file(const PlotCommandOptions& o, TemporaryWatch& watch, std::ostream& err) {
  std::string unwritable;
  const int why = probe_outputs({o.out}, &watch, unwritable);
  if (why == 0) return 0;
  err << "zorvek plot: cannot write " << o.out << ": " << std::strerror(why) << "\n";
  return 1;
}

// The picture's format and size from the options; 0, or 2 with the message on err.
int picture_of(const PlotCommandOptions& o, platform::ImageFormat& format, int& width, int& height,
               std::ostream& err) {
  if (const int status = check_picture_file(o, err); status != 0) return status;
  if (!ui::image_format_of(o.out, format)) {
    err << "zorvek plot: " << o.out << ": unknown picture format (use .png, .svg or .pdf)\n";
    return 2;
  }
  if (!parse_size(o.size, width, height)) {
    err << "zorvek plot: --size " << o.size << ": expected WIDTHxHEIGHT in pixels, e.g. 800x500\n";
    return 2;
  }
  return 0;
}

// Checks the arguments, runs the model and draws it; the exit status.
int plot_model(PlotCommandOptions& o, TemporaryWatch& watch, std::ostream& err) {
  platform::ImageFormat format = platform::ImageFormat::PNG;
  int width = 0, height = 0;
  if (const int status = picture_of(o, format, width, height, err); status != 0) return status;
  BatchSession session(err);
  ZVDATA& zv = session.zv;
  o.run.command = "plot";
  if (const int status = prepare_batch_run(zv, o.run, err); status != 0) return status;
  if (const int status = check_names(zv, o, err); status != 0) return status;
  if (const int status = probe_picture_file(o, watch, err); status != 0) return status;

  const int ran = run_prepared_model(zv, o.run, err);
  if (ran != 0) advise_on_full_store(zv, "zorvek plot", err);
  if (const int status = draw(zv, o, format, width, height, watch, err); status != 0) return status;
  return ran;
}

// A summary is drawn as it is, against time: a run option or --x given with it is
// refused. 0, or 2 with the message on err.
int check_summary_options(const CLI::App& cmd, std::ostream& err) {
  for (const CLI::Option* opt : cmd.get_options()) {
    if (!opt->nonpositional() || opt->count() == 0) continue;
    const std::string name = opt->get_name();
    if (name == "--out" || name == "--y" || name == "--size") continue;
    err << "zorvek plot: " << name
        << (name == "--x" ? " does not go with a sweep summary, which is drawn against time\n"
                          : " does not go with a sweep summary, which is drawn without a run\n");
    return 2;
  }
  return 0;
}

// The most a summary table may be: a sweep's summary has a row per recorded time,
// far below this; anything larger is no such table (or a device that never ends).
constexpr std::size_t kMaxTableBytes = std::size_t{256} << 20;

// The whole of the file at PATH; false with the system's reason in `why` (a folder
// is refused as such, not read as an empty file).
bool read_file_text(const std::string& path, std::string& text, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat st {};
  int error = ::fstat(fd, &st) != 0 ? errno : (S_ISDIR(st.st_mode) ? EISDIR : 0);
  char buf[1 << 16];
  while (error == 0) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n > 0) text.append(buf, static_cast<std::size_t>(n));
    if (text.size() > kMaxTableBytes) error = EFBIG;
  }
  ::close(fd);
  if (error == EFBIG)
    why = "larger than " + std::to_string(kMaxTableBytes >> 20) + " MB, which no summary table is";
  else if (error != 0)
    why = std::strerror(error);
  return error == 0;
}

// TEXT as a terminal can show it: a control character or a byte that is not part
// of UTF-8 text becomes \xNN, and a quoted excerpt longer than kExcerpt characters
// is cut, so that a binary file never reaches the terminal as it is.
std::string printable(std::string_view text) {
  constexpr std::size_t kExcerpt = 40;
  std::string shown;
  bool quoted = false;
  std::size_t in_quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\'') {
      quoted = !quoted;
      if (!quoted && in_quote > kExcerpt) shown += "...";
      in_quote = 0;
      shown += '\'';
      continue;
    }
    if (quoted && ++in_quote > kExcerpt) continue;
    std::size_t len = c < 0x80         ? 1
                      : (c >> 5) == 6  ? 2
                      : (c >> 4) == 14 ? 3
                      : (c >> 3) == 30 ? 4
                                       : 0;
    for (std::size_t k = 1; k < len; ++k)
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) >> 6) != 2) len = 0;
    if (len > 1) {
      shown.append(text.substr(i, len));
      i += len - 1;
    } else if (len == 1 && c >= 0x20 && c != 0x7f) {
      shown += static_cast<char>(c);
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02x", c);
      shown += esc;
    }
  }
  return shown;
}

// Draws the sweep summary table named as the model: each variable's median in its
// band from the 5 to the 95 per cent point. The exit status.
int plot_summary(const PlotCommandOptions& o, const CLI::App& cmd, TemporaryWatch& watch,
                 std::ostream& err) {
  if (const int status = check_summary_options(cmd, err); status != 0) return status;
  platform::ImageFormat format = platform::ImageFormat::PNG;
  int width = 0, height = 0;
  if (const int status = picture_of(o, format, width, height, err); status != 0) return status;
  const std::string& path = o.run.model;
  std::string text, why;
  if (!read_file_text(path, text, why)) {
    err << "zorvek plot: " << path << ": " << why << "\n";
    return 2;
  }
  SummaryTable table;
  SummaryProblem problem;
  if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
    // A NUL byte is in no text table: the file is binary, which the terminal is spared.
    const auto line = 1 + std::count(text.begin(), text.begin() + nul, '\n');
    err << "zorvek plot: " << path << ": line " << line
        << ": a NUL byte, so it is no text (not a table of zorvek sweep --summary)\n";
    return 2;
  }
  if (!read_summary_table(text, table, problem)) {
    err << "zorvek plot: " << path << ": line " << problem.line << ": "
        << printable(problem.message) << " (not a table of zorvek sweep --summary)\n";
    return 2;
  }
  if (const int status = probe_picture_file(o, watch, err); status != 0) return status;
  ui::SummaryPlotRequest request;
  request.y = o.y;
  request.max_points = static_cast<std::size_t>(width) * 8;  // as for a run's curves
  platform::BandFigure figure;
  const ui::PlotOutcome outcome = ui::build_summary_plot(table, request, figure);
  if (outcome.problem != ui::PlotProblem::NONE) {
    err << "zorvek plot: " << path << " has no variable '" << outcome.name << "'\n";
    return 2;
  }
#ifdef ZV_WITH_QT
  return write_picture(platform::qt::band_plot_offscreen_bytes(figure, width, height, format),
                       o.out, watch, err);
#else
  (void)watch;
  err << "zorvek plot: this build of zorvek draws no plots (built without Qt)\n";
  return 1;
#endif
}

}  // namespace

Subcommand add_plot_command(CLI::App& program, TemporaryWatch& temporaries) {
  auto o = std::make_shared<PlotCommandOptions>();
  CLI::App* cmd = program.add_subcommand(
      "plot",
      "run a model and draw its recorded variables, every run overlaid, into a picture; or draw "
      "a table of zorvek sweep --summary (a .csv given for MODEL.MOD) as medians in 5-95 % bands");
  add_run_options(*cmd, o->run);
  cmd->add_option("--out", o->out,
                  "the picture: .png, .svg or .pdf (a file: not '-', standard\n"
                  "output); it is replaced only once it is whole")
      ->required()
      ->type_name("FILE");
  cmd->add_option("--y", o->y, "a recorded variable to draw (repeatable; default: all of them)")
      ->type_name("NAME")
      ->allow_extra_args(false);
  cmd->add_option("--x", o->x, "draw against this recorded variable instead of time (phase plot)")
      ->type_name("NAME");
  cmd->add_option("--size", o->size, "picture size in pixels (default 800x500)")
      ->type_name("WIDTHxHEIGHT");
  return {cmd, [o, cmd, &temporaries](std::ostream&, std::ostream& err) {
            return is_table_path(o->run.model) ? plot_summary(*o, *cmd, temporaries, err)
                                               : plot_model(*o, temporaries, err);
          }};
}

}  // namespace zv::cli
