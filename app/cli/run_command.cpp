// zorvek run / check / report: the main job without a window. A model file is
// loaded as the Load command does, run as the Start command does, and its charts
// written in one of the export formats.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <unistd.h>

#include "charts/chart_export.h"
#include "charts/chart_store.h"
#include "cli/batch_host.h"
#include "cli/commands.h"
#include "model/model_builder.h"
#include "model/model_report.h"
#include "simulation/model_commands.h"
#include "simulation/run_commands.h"
#include "support/display_strings.h"
#include "support/random_values.h"

namespace zv::cli {
namespace {

constexpr const char* kRunUsage =
    "usage: zorvek run MODEL.MOD [--out FILE] [--format csv|excel|tsp|ascii|mdf]\n"
    "                  [--decimal-comma] [--no-names] [--seed N] [--lang en|de]\n"
    "                  [--no-range-check] [--absolute-error] [--max-runs N]\n";

struct RunOptions {
  std::string model;
  std::optional<std::string> out;
  std::string format = "csv";
  bool decimal_comma = false;
  bool names = true;
  std::optional<std::uint64_t> seed;
  LANGUAGETYPE language = ENGLISH;
  bool range_check = true;
  bool relative_error = true;
  int max_runs = 1000;
};

bool parse_number(const std::string& text, std::uint64_t& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  try {
    value = std::stoull(text);
  } catch (...) {
    return false;
  }
  return true;
}

bool parse_language(const std::string& text, LANGUAGETYPE& language) {
  if (text == "en") language = ENGLISH;
  else if (text == "de") language = GERMAN;
  else return false;
  return true;
}

// Reads the options of `run`; false (with a message on err) for a usage error.
bool parse_run_options(const Args& args, RunOptions& o, std::ostream& err) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    std::uint64_t n = 0;
    if (a == "--out" && has_value) {
      o.out = args[++i];
    } else if (a == "--format" && has_value) {
      o.format = args[++i];
      if (o.format != "csv" && o.format != "excel" && o.format != "tsp" && o.format != "ascii" &&
          o.format != "mdf") {
        err << "zorvek run: unknown format '" << o.format << "'\n";
        return false;
      }
    } else if (a == "--decimal-comma") {
      o.decimal_comma = true;
    } else if (a == "--no-names") {
      o.names = false;
    } else if (a == "--seed" && has_value && parse_number(args[i + 1], n)) {
      o.seed = n;
      ++i;
    } else if (a == "--lang" && has_value && parse_language(args[i + 1], o.language)) {
      ++i;
    } else if (a == "--no-range-check") {
      o.range_check = false;
    } else if (a == "--absolute-error") {
      o.relative_error = false;
    } else if (a == "--max-runs" && has_value && parse_number(args[i + 1], n) && n > 0 &&
               n <= 1000000) {
      o.max_runs = static_cast<int>(n);
      ++i;
    } else if (!a.empty() && a[0] != '-' && o.model.empty()) {
      o.model = a;
    } else {
      err << "zorvek run: unexpected argument '" << a << "'\n";
      return false;
    }
  }
  if (o.model.empty()) return false;
  if (o.format == "tsp" && !o.out) {
    err << "zorvek run: the tsp format writes two files and needs --out\n";
    return false;
  }
  return true;
}

// Loads PATH into a fresh session; prints the refusal and returns false.
bool load(ZVDATA& zv, const std::string& path, std::ostream& err) {
  const LoadOutcome lo = load_model_command(zv, path);
  if (lo.code != ERROK) print_message(err, zv, lo.code, lo.addinfo.view(), lo.level);
  return lo.loaded;
}

// Every chart of the store, in chain order.
std::int16_t all_charts(const ChartStore& cs, TPARRAY& sel) {
  std::int16_t n = 0;
  for (TABPTRTYPE t = cs.TABANKER; t && n < MAXCHARTS; t = t->NEXT) sel[n++] = t;
  return n;
}

// Writes the selection in one of the four export formats to FILE.
MSGCODE export_to_file(const RunOptions& o, const ChartExportOptions& opt, const std::string& file,
                       const TPARRAY& sel, std::int16_t n) {
  MSGCODE code = ERROK;
  if (o.format == "excel") CHARTTOFILEEXCEL(opt, code, file, sel, n);
  else if (o.format == "tsp") CHARTTOFILETSP(opt, code, file, sel, n);
  else if (o.format == "ascii") CHARTTOFILEASCII(opt, code, file, sel, n);
  else if (o.format == "mdf") CHARTTOFILEMDF(opt, code, file, sel, n);
  return code;
}

// Copies a file to out byte for byte.
bool copy_to(const std::filesystem::path& file, std::ostream& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  out << in.rdbuf();
  return static_cast<bool>(out);
}

// Writes the charts as the options ask; returns the export's code.
MSGCODE write_charts(ZVDATA& zv, const RunOptions& o, std::ostream& out) {
  TPARRAY sel{};
  const std::int16_t n = all_charts(zv.CHARTS, sel);
  if (o.format == "csv") {
    return o.out ? write_charts_csv_file(*o.out, sel, n) : write_charts_csv(out, sel, n);
  }
  ChartExportOptions opt = zv.CHARTOPT;
  opt.GCOMMA = o.decimal_comma;
  opt.GVAR = o.names;
  if (o.out) return export_to_file(o, opt, *o.out, sel, n);
  // The exporters write files: go through a private temporary for standard output.
  std::error_code ec;
  const auto dir = std::filesystem::temp_directory_path(ec);
  if (ec) return CHAOPENERROR;
  const auto tmp = dir / ("zorvek-export-" + std::to_string(::getpid()) + ".tmp");
  MSGCODE code = export_to_file(o, opt, tmp.string(), sel, n);
  if (code == ERROK && !copy_to(tmp, out)) code = CHANOSPACE;
  std::filesystem::remove(tmp, ec);
  return code;
}

void apply_switches(ZVDATA& zv, const RunOptions& o) {
  zv.LANGUAGE = o.language;
  zv.GRCHECK = o.range_check;
  zv.GRELATIV = o.relative_error;
  if (o.seed) seed_random(zv, *o.seed);
}

// The one-line summary of `check`.
std::string summary(const ZVDATA& zv) {
  const MODDESCR& m = zv.ACTMOD;
  const int params = m.NOFVAR - m.equation_count();
  std::ostringstream s;
  s << zv.MODELNAME.view() << ": " << m.equation_count() << " equations, " << m.NOFVAR
    << " variables (" << m.NOFDGL << " differential, " << m.NOFFUNC << " functions, "
    << m.NOFSUBST << " substitutions, " << m.NOFDIFF << " difference, " << params
    << " parameters), " << HOWMUCHCONDS(m) << " conditions, " << HOWMUCHVAL(m)
    << " value changes, " << HOWMUCHDGLCHANGE(m) << " equation changes";
  return s.str();
}

}  // namespace

int cmd_run(const Args& args, std::ostream& out, std::ostream& err) {
  RunOptions o;
  if (!parse_run_options(args, o, err)) {
    err << kRunUsage;
    return 2;
  }
  ZVDATA zv;
  BatchHost host(err);
  zv.HOST = &host;
  INITSIMDESCR(zv.SDESCR);
  apply_switches(zv, o);
  if (!load(zv, o.model, err)) return 2;
  if (zv.GNOSIMUL) return 2;  // its policy message is already out: no simulation is offered

  const RunReport r = run_start_command(zv, RunLimits{o.max_runs});
  print_message(err, zv, r.code, r.addinfo.view(), r.level);
  if (r.limit_reached) {
    err << "zorvek run: stopped after " << r.runs
        << " runs; the parameter loop or a repeat statement would go on (raise --max-runs)\n";
  }
  const MSGCODE code = write_charts(zv, o, out);
  if (code != ERROK) {
    print_message(err, zv, code, "", SEVERE);
    return 1;
  }
  return (r.err != ERROK || r.limit_reached) ? 1 : 0;
}

int cmd_check(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) {
    err << "usage: zorvek check MODEL.MOD\n";
    return 2;
  }
  ZVDATA zv;
  BatchHost host(err);
  zv.HOST = &host;
  INITSIMDESCR(zv.SDESCR);
  if (!load(zv, args[0], err) || zv.GNOSIMUL) return 1;
  out << summary(zv) << "\n";
  return 0;
}

int cmd_report(const Args& args, std::ostream&, std::ostream& err) {
  if (args.size() != 2) {
    err << "usage: zorvek report MODEL.MOD OUT.DOC\n";
    return 2;
  }
  ZVDATA zv;
  BatchHost host(err);
  zv.HOST = &host;
  INITSIMDESCR(zv.SDESCR);
  if (!load(zv, args[0], err)) return 1;
  WRITEMODEL(zv, args[1]);
  if (zv.GERROR != ERROK) {
    print_message(err, zv, zv.GERROR, "", SEVERE);
    return 1;
  }
  return 0;
}

}  // namespace zv::cli
