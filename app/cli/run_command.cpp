// zorvek run / check / report: the main job without a window. A model file is
// loaded as the Load command does, run as the Start command does, and its charts
// written in one of the export formats.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "base/safe_file.h"
#include "base/text_encoding.h"
#include "charts/chart_export.h"
#include "charts/chart_store.h"
#include "cli/batch_host.h"
#include "cli/commands.h"
#include "cli/output_files.h"
#include "cli/run_options.h"
#include "commands/batch_session.h"
#include "commands/name_warnings.h"
#include "commands/run_commands.h"
#include "files/model_report.h"
#include "model/hidden_states.h"
#include "model/model_builder.h"
#include "session/display_strings.h"
#include "session/random_values.h"

namespace zv::cli {
namespace {

// What `run` reads from its command line: the run options and where the charts go.
struct RunCommandOptions {
  RunSettings run;
  std::optional<std::string> out;
  std::string format = "csv";
  bool decimal_comma = false;
  bool names = true;
};

// Every chart of the store, in chain order.
std::int16_t all_charts(const ChartStore& cs, TPARRAY& sel) {
  std::int16_t n = 0;
  for (TABPTRTYPE t = cs.TABANKER; t && n < MAXCHARTS; t = t->NEXT) sel[n++] = t;
  return n;
}

// The format named NAME (the option check admits only the names of the table).
const ExportFormat& run_format(std::string_view name) {
  const ExportFormat* f = export_format_named(name);
  return f ? *f : export_formats().front();
}

// The names of the formats, for the option check and its help.
std::vector<std::string> run_format_names() {
  std::vector<std::string> names;
  for (const ExportFormat& f : export_formats()) names.emplace_back(f.name);
  return names;
}

// The files `run` writes: none for standard output, else those of the format.
std::vector<std::string> run_files(const RunCommandOptions& o) {
  if (!o.out || *o.out == kStandardOutput) return {};
  return export_file_names(run_format(o.format), *o.out);
}

// Writes the charts as the options ask; returns the export's code, with the file
// and the reason of a failure in TROUBLE.
MSGCODE write_charts(ZVDATA& zv, const RunCommandOptions& o, TemporaryWatch& watch,
                     std::ostream& out, ExportTrouble& trouble) {
  TPARRAY sel{};
  const std::int16_t n = all_charts(zv.CHARTS, sel);
  const ExportFormat& f = run_format(o.format);
  ChartExportOptions opt = zv.CHARTOPT;
  opt.GCOMMA = o.decimal_comma;
  opt.GVAR = o.names;
  if (!run_files(o).empty()) return export_charts_to_file(f, opt, *o.out, sel, n, &watch, &trouble);
  StreamSink sink(out);
  return f.write(opt, sink, sel, n);
}

// Checks --out against the format and the model before anything is loaded; 0, or
// the exit status (2) with the message on err.
int check_run_output(const RunCommandOptions& o, std::ostream& err) {
  const std::vector<std::string> files = run_files(o);
  if (run_format(o.format).needs == ExportNeeds::FILE_NAME && files.empty()) {
    err << "zorvek run: the " << o.format << " format writes two files and needs --out FILE\n";
    return 2;
  }
  if (!o.out) return 0;
  // TSP writes beside the name typed, so it is the files written that must not be the model.
  return check_output_names("zorvek run", "--out", files.empty() ? std::vector{*o.out} : files,
                            o.run.model, err);
}

// The one-line summary of `check`.
std::string summary(const ZVDATA& zv) {
  const MODDESCR& m = zv.ACTMOD;
  const int params = m.NOFVAR - m.equation_count();
  std::ostringstream s;
  s << zv.MODELNAME.view() << ": " << m.equation_count() << " equations, " << m.NOFVAR
    << " variables (" << m.NOFDGL << " differential, " << m.NOFFUNC << " functions, " << m.NOFSUBST
    << " substitutions, " << m.NOFDIFF << " difference, " << params << " parameters), "
    << HOWMUCHCONDS(m) << " conditions, " << HOWMUCHVAL(m) << " value changes, "
    << HOWMUCHDGLCHANGE(m) << " equation changes";
  return s.str();
}

// TEXT (single-byte) padded with blanks to WIDTH characters, as terminal text.
std::string padded(std::string_view text, std::size_t width) {
  std::string s(text);
  if (s.size() < width) s.append(width - s.size(), ' ');
  return latin1_to_utf8(s);
}

// Whether variable I is recorded: "yes" or "no" for an equation variable, "-" for
// a parameter, which has no chart.
const char* recorded_mark(const MODDESCR& m, int i) {
  if (i >= m.equation_count()) return "-";
  return m.VDESCR[i].REC ? "yes" : "no";
}

// Every variable in the order of the file's start values: number, name, kind,
// whether it is recorded, value.
void print_values(const ZVDATA& zv, std::ostream& out) {
  const MODDESCR& m = zv.ACTMOD;
  std::size_t name_width = 4;
  for (int i = 0; i < m.NOFVAR; ++i)
    name_width = std::max(name_width, m.VDESCR[i].NAME.view().size());
  out << "NR  " << padded("NAME", name_width) << "  " << padded("KIND", 12) << "  REC  VALUE\n";
  for (int i = 0; i < m.NOFVAR; ++i) {
    const std::string nr = std::to_string(i);
    out << std::string(nr.size() < 2 ? 2 - nr.size() : 0, ' ') << nr << "  "
        << padded(m.VDESCR[i].NAME.view(), name_width) << "  "
        << padded(variable_kind_word(m.VDESCR[i].VTYPE), 12) << "  "
        << padded(recorded_mark(m, i), 3) << "  " << latin1_to_utf8(start_value_text(zv, i, true))
        << (is_hidden_name(m.VDESCR[i].NAME.view()) ? "  (hidden)" : "") << "\n";
  }
}

// A warning line for every name of the model no formula can read.
void print_unreadable_names(const ZVDATA& zv, std::ostream& err) {
  std::istringstream lines(unreadable_name_warnings(zv, zv.ACTMOD));
  for (std::string line; std::getline(lines, line);)
    err << "zorvek check: warning: " << line << "\n";
}

// Loads, runs and writes the charts as `run` does; the exit status.
int run_model(const RunCommandOptions& o, TemporaryWatch& watch, std::ostream& out,
              std::ostream& err) {
  if (const int status = check_run_output(o, err); status != 0) return status;
  BatchSession session(err);
  ZVDATA& zv = session.zv;
  if (const int status = prepare_batch_run(zv, o.run, err); status != 0) return status;
  // A file that cannot be written is found now, not after a long run.
  std::string unwritable;
  if (const int why = probe_outputs(run_files(o), &watch, unwritable); why != 0) {
    print_file_message(err, zv, CHAOPENERROR, unwritable, why, SEVERE);
    return 1;
  }

  const int status = run_prepared_model(zv, o.run, err);
  if (status != 0) advise_on_full_store(zv, "zorvek run", err);
  ExportTrouble trouble;
  const MSGCODE code = write_charts(zv, o, watch, out, trouble);
  if (code != ERROK) {
    if (trouble.file.empty())
      print_message(err, zv, code, "", SEVERE);
    else
      print_file_message(err, zv, code, trouble.file, trouble.reason, SEVERE);
    return 1;
  }
  return status;
}

}  // namespace

Subcommand add_run_command(CLI::App& program, TemporaryWatch& temporaries) {
  auto o = std::make_shared<RunCommandOptions>();
  CLI::App* cmd =
      program.add_subcommand("run", "run a model and write its charts (csv on standard output)");
  add_run_options(*cmd, o->run);
  cmd->add_option_function<std::string>(
         "--out", [o](const std::string& v) { o->out = v; },
         "write the charts to FILE ('-': standard output); it is\n"
         "replaced only once they are all in it")
      ->type_name("FILE");
  std::string formats;
  for (const ExportFormat& f : export_formats())
    formats += (formats.empty() ? "" : "|") + std::string(f.name);
  cmd->add_option("--format", o->format, "export format (default csv)")
      ->check(CLI::IsMember(run_format_names()).description(""))
      ->type_name(formats);
  cmd->add_flag("--decimal-comma", o->decimal_comma, "decimal comma in the export formats");
  cmd->add_flag_callback(
      "--no-names", [o] { o->names = false; }, "no variable names in the export formats");
  return {cmd, [o, &temporaries](std::ostream& out, std::ostream& err) {
            return run_model(*o, temporaries, out, err);
          }};
}

Subcommand add_check_command(CLI::App& program) {
  struct CheckOptions {
    RunSettings run;  // the model only: check takes no run options
    bool values = false;
  };
  auto o = std::make_shared<CheckOptions>();
  CLI::App* cmd = program.add_subcommand("check", "load and check a model, print a summary");
  o->run.command = "check";
  cmd->add_option("MODEL", o->run.model, "the model file")->required()->type_name("MODEL.MOD");
  cmd->add_flag("--values", o->values,
                "list every variable with its kind, whether it is recorded\n"
                "and its start value, in the file's order");
  return {cmd, [o](std::ostream& out, std::ostream& err) {
            BatchSession s(err);
            const LoadOutcome lo = open_batch_session(s.zv, o->run, o->run.model);
            err << load_outcome_text(s.zv, lo);
            if (!lo.loaded || s.zv.GNOSIMUL) return 1;
            if (const std::string w = start_value_count_warning(s.zv, lo); !w.empty())
              err << "zorvek check: warning: " << w;
            print_unreadable_names(s.zv, err);
            out << summary(s.zv) << "\n";
            if (o->values) print_values(s.zv, out);
            return 0;
          }};
}

// Writes the report of the loaded model into FILE ("-": standard output) through a
// temporary that WATCH knows of; the exit status, with the message on err.
int write_report(ZVDATA& zv, const std::string& file, TemporaryWatch& watch, std::ostream& out,
                 std::ostream& err) {
  const std::string text = model_report_text(zv);
  if (file == kStandardOutput) {
    out << text;
    return 0;
  }
  SafeFileWriter writer(&watch);
  if (!writer.open(file)) {
    print_file_message(err, zv, ERRMODSAVE, file, writer.error_number(), SEVERE);
    return 1;
  }
  writer.write(text);
  if (writer.commit() != SafeCommit::DONE) {
    print_file_message(err, zv, ERRMODSPACE, file, writer.error_number(), SEVERE);
    return 1;
  }
  return 0;
}

Subcommand add_report_command(CLI::App& program, TemporaryWatch& temporaries) {
  struct ReportOptions {
    RunSettings run;  // the model and the language: report takes no run options
    std::string report;
  };
  auto o = std::make_shared<ReportOptions>();
  CLI::App* cmd = program.add_subcommand("report", "write the model report");
  o->run.command = "report";
  cmd->add_option("MODEL", o->run.model, "the model file")->required()->type_name("MODEL.MOD");
  cmd->add_option("OUT", o->report, "the report file ('-': standard output)")
      ->required()
      ->type_name("OUT.DOC");
  add_language_option(*cmd, o->run.language);
  cmd->footer(
      "The report itself is German text in Windows-1252 with CR LF line ends,\n"
      "as the model report has always been, whatever --lang says.");
  return {cmd, [o, &temporaries](std::ostream& out, std::ostream& err) {
            if (const int status =
                    check_output_names("zorvek report", "OUT", {o->report}, o->run.model, err);
                status != 0)
              return status;
            BatchSession s(err);
            if (!load_batch_model(s.zv, o->run, err)) return 1;
            return write_report(s.zv, o->report, temporaries, out, err);
          }};
}

}  // namespace zv::cli
