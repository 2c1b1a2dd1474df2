// zorvek sweep: many independent runs of one model on a pool of worker threads,
// the product of the varied values times the samples, written as one tidy CSV
// table (or its summary per recorded time).
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "base/numbers.h"
#include "base/safe_file.h"
#include "cli/batch_host.h"
#include "cli/commands.h"
#include "cli/option_checks.h"
#include "cli/output_files.h"
#include "cli/run_options.h"
#include "commands/batch_run.h"
#include "commands/run_options.h"
#include "commands/run_pool.h"
#include "commands/sweep_summary.h"
#include "simulation/min_step_watch.h"

namespace zv::cli {
namespace {

struct SweepCommandOptions {
  RunSettings run;
  std::vector<std::string> vary;    // NAME=FROM:TO:COUNT, in the order typed
  std::vector<std::string> sample;  // NAME=DIST, in the order typed
  std::int64_t samples = 1;
  unsigned jobs = 0;               // 0: one per core
  std::optional<std::string> out;  // "-" or not given: standard output
  bool summary = false;
};

// Reads NAME=FROM:TO:COUNT; the axis, or the reason it is not one.
bool parse_vary(const std::string& typed, SweepAxis& axis, std::string& why) {
  const std::size_t eq = typed.find('=');
  const std::size_t c1 = typed.find(':', eq == std::string::npos ? 0 : eq);
  const std::size_t c2 = c1 == std::string::npos ? c1 : typed.find(':', c1 + 1);
  if (eq == 0 || eq == std::string::npos || c2 == std::string::npos) {
    why = "is not NAME=FROM:TO:COUNT";
    return false;
  }
  DIGDOUBLE from, to;
  const std::string count = typed.substr(c2 + 1);
  if (read_typed_value(typed.substr(eq + 1, c1 - eq - 1), from) != ERROK ||
      read_typed_value(typed.substr(c1 + 1, c2 - c1 - 1), to) != ERROK) {
    why = "FROM and TO must be numbers";
    return false;
  }
  if (count.empty() || count.size() > 9 ||
      count.find_first_not_of("0123456789") != std::string::npos || std::stol(count) < 1) {
    why = "COUNT must be a whole number from 1";
    return false;
  }
  // The values are computed as the runs need them: a COUNT of a billion takes no memory.
  axis = evenly_spaced(std::string(strip_blanks(typed.substr(0, eq))), from.DIG, to.DIG,
                       std::stol(count));
  return true;
}

// Reads NAME=DIST; false when there is no name before an "=".
bool parse_sample(const std::string& typed, SweepSample& sample) {
  const std::size_t eq = typed.find('=');
  if (eq == std::string::npos) return false;
  sample.name = std::string(strip_blanks(typed.substr(0, eq)));
  sample.text = typed.substr(eq + 1);
  return !sample.name.empty();
}

// A number cell: the shortest exact form, empty for a missing value.
void cell(std::string& line, double v) {
  line += ',';
  if (!std::isnan(v)) line += shortest_text(v);
}

std::string table_header(const SweepPlan& plan) {
  std::string h = "run";
  for (const std::string& n : plan.point_names) h += "," + n;
  h += ",time";
  for (const std::string& n : plan.recorded) h += "," + n;
  return h + ",error\n";
}

// The rows of one run: run, point values, time, recorded values, error code.
std::string table_rows(const RunSeries& r) {
  const std::string run = std::to_string(r.run), error = "," + std::to_string(r.error) + "\n";
  std::string text;
  for (std::size_t row = 0; row < r.time.size(); ++row) {
    text += run;
    for (const double p : r.point) cell(text, p);
    cell(text, r.time[row]);
    for (const std::vector<double>& v : r.values) cell(text, v[row]);
    text += error;
  }
  return text;
}

std::string summary_table(const SweepPlan& plan, const SweepSummary& s) {
  std::string text = "time";
  for (const std::string& n : plan.recorded)
    for (const char* stat : {"_mean", "_p05", "_p50", "_p95"}) text += "," + n + stat;
  text += "\n";
  for (const SweepSummary::Row& row : s.rows()) {
    std::string line = shortest_text(row.time);
    for (const double v : row.stats) cell(line, v);
    text += line + "\n";
  }
  return text;
}

// Where the table goes: standard output, or FILE replaced only by a complete table,
// written through a temporary that WATCH knows of.
class TableSink {
 public:
  TableSink(const std::optional<std::string>& file, std::ostream& out, TemporaryWatch& watch)
      : out_(out), to_file_(file && *file != kStandardOutput), writer_(&watch) {
    if (to_file_) opened_ = writer_.open(*file);
  }
  bool opened() const { return !to_file_ || opened_; }
  int error_number() const { return writer_.error_number(); }
  void write(const std::string& text) {
    if (to_file_)
      writer_.write(text);
    else
      out_ << text;
  }
  bool finish() {
    if (to_file_) return writer_.commit() == SafeCommit::DONE;
    out_.flush();
    return static_cast<bool>(out_);
  }

 private:
  std::ostream& out_;
  bool to_file_;
  bool opened_ = false;
  SafeFileWriter writer_;
};

// "runs done / total, elapsed, estimated remaining" on one terminal line.
class Progress {
 public:
  Progress(std::ostream& err, std::int64_t total, bool on)
      : err_(err), total_(total), on_(on), t0_(std::chrono::steady_clock::now()) {}
  void tick(std::int64_t done) {
    if (!on_) return;
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count();
    const double left = done > 0 ? elapsed * static_cast<double>(total_ - done) / done : 0.0;
    err_ << "\rzorvek sweep: " << done << " / " << total_ << " runs, " << fixed_form(elapsed, 1, 1)
         << " s, about " << fixed_form(left, 1, 1) << " s left   " << std::flush;
  }
  void end() {
    if (on_) err_ << "\n";
  }

 private:
  std::ostream& err_;
  std::int64_t total_;
  bool on_;
  std::chrono::steady_clock::time_point t0_;
};

// The model file's text, read up to kMaxModelTextBytes; READ false when it could not be
// read, TOO_LONG when it goes on past the bound.
std::string file_text(const std::string& path, bool& read, bool& too_long) {
  std::ifstream in(path, std::ios::binary);
  std::string text(kMaxModelTextBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
  read = in.is_open() && (in || in.eof());
  too_long = text.size() > kMaxModelTextBytes;
  return text;
}

// The request of the options, or exit status 2 with the message on err.
int request_of(const SweepCommandOptions& o, SweepRequest& req, std::ostream& err) {
  req.settings = o.run;
  if (!req.settings.seed) req.settings.seed = 0;  // a sweep repeats unless told otherwise
  req.samples = o.samples;
  for (const std::string& typed : o.vary) {
    SweepAxis axis;
    std::string why;
    if (!parse_vary(typed, axis, why)) {
      err << "zorvek sweep: --vary " << typed << ": " << why << "\n";
      return 2;
    }
    req.vary.push_back(std::move(axis));
  }
  for (const std::string& typed : o.sample) {
    SweepSample sample;
    if (!parse_sample(typed, sample)) {
      err << "zorvek sweep: --sample " << typed << ": is not NAME=DIST\n";
      return 2;
    }
    req.sample.push_back(std::move(sample));
  }
  return 0;
}

int run_sweep_command(const SweepCommandOptions& o, TemporaryWatch& watch, std::ostream& out,
                      std::ostream& err) {
  if (o.out && check_output_names("zorvek sweep", "--out", {*o.out}, o.run.model, err) != 0)
    return 2;
  SweepRequest req;
  if (const int status = request_of(o, req, err); status != 0) return status;
  bool read = false, too_long = false;
  const std::string text = file_text(o.run.model, read, too_long);
  if (!read || too_long) {
    ZVDATA zv;
    zv.LANGUAGE = o.run.language;
    err << "zorvek sweep: " << o.run.model << ": ";
    if (too_long)
      err << "is not a model file: longer than " << (kMaxModelTextBytes >> 20) << " MB\n";
    else
      print_message(err, zv, ERRNOFILE, "", SEVERE);
    return 2;
  }
  const ModelText model(text);
  const PlanOutcome p = plan_sweep(model, req);
  err << p.note;
  if (p.status != 0) {
    err << p.message;
    return p.status;
  }
  TableSink sink(o.out, out, watch);
  if (!sink.opened()) {
    ZVDATA zv;
    print_file_message(err, zv, CHAOPENERROR, *o.out, sink.error_number(), SEVERE);
    return 1;
  }
  const bool show = &err == &std::cerr && ::isatty(STDERR_FILENO);
  Progress progress(err, p.plan.runs(), show);
  SweepFailures failures;
  SweepSummary summary(p.plan.recorded.size());
  RunStats stats;
  std::uint64_t warned = 0;  // runs whose step was held at its minimum
  // The header goes out with the first run, so that a sweep whose workers cannot
  // start writes nothing.
  bool header = o.summary;
  const unsigned threads = worker_count(o.jobs);
  try {
    run_sweep(
        model, req, p.plan, 1, p.plan.runs() + 1, threads,
        [&](RunSeries&& r) {
          failures.note(r);
          add_run_stats(stats, r.stats);
          warned += min_step_warned(r.stats);
          if (!header) sink.write(table_header(p.plan));
          header = true;
          if (o.summary)
            summary.add(r);
          else
            sink.write(r.text);
        },
        [&progress](std::int64_t done) { progress.tick(done); },
        // The rows are formatted by the workers: on the delivering thread alone they
        // took a fifth of a sweep's time.
        [&o](RunSeries& r) {
          if (!o.summary) r.text = table_rows(r);
        });
  } catch (const std::system_error& e) {
    progress.end();
    err << "zorvek sweep: " << worker_failure_text(threads, e) << "; give fewer --jobs\n";
    return 1;
  } catch (const std::bad_alloc&) {
    progress.end();
    err << "zorvek sweep: out of memory; the table is not complete\n";
    return 1;
  }
  progress.end();
  if (o.summary) sink.write(summary_table(p.plan, summary));
  if (!sink.finish()) {
    ZVDATA zv;
    if (o.out && *o.out != kStandardOutput)
      print_file_message(err, zv, CHANOSPACE, *o.out, sink.error_number(), SEVERE);
    else
      print_message(err, zv, CHANOSPACE, "", SEVERE);
    return 1;
  }
  if (p.plan.loop_cut)
    err << "zorvek sweep: the parameter loop has more values than --max-runs; the first "
        << o.run.max_runs << " were run\n";
  if (failures.stopped() > 0)
    err << "zorvek sweep: " << failures.stopped()
        << " runs were stopped at --max-runs repetitions\n";
  if (failures.failed() > 0)
    err << "zorvek sweep: " << failures.text(p.plan.runs(), o.summary) << "\n";
  if (const std::string w = min_step_sweep_warning(warned, p.plan.runs()); !w.empty())
    err << "zorvek sweep: " << w << "\n";
  if (o.run.stats) {
    err << "runs: " << p.plan.runs() << "\n";
    print_run_stats(stats, err);
  }
  return failures.failed() > 0 || failures.stopped() > 0 || p.plan.loop_cut ? 1 : 0;
}

}  // namespace

Subcommand add_sweep_command(CLI::App& program, TemporaryWatch& temporaries) {
  auto o = std::make_shared<SweepCommandOptions>();
  CLI::App* cmd = program.add_subcommand(
      "sweep", "run a model many times in parallel (parameter sweep, Monte Carlo)");
  add_run_options(*cmd, o->run);
  cmd->add_option("--vary", o->vary,
                  "COUNT evenly spaced start values FROM..TO of NAME;\n"
                  "several make their product; repeatable")
      ->type_name("NAME=FROM:TO:COUNT")
      ->allow_extra_args(false);
  cmd->add_option("--sample", o->sample,
                  "NAME drawn once per run from DIST, a random value\n"
                  "N(mean,sd), R(low,high) or E(rate,0), held for the\n"
                  "whole run and shown as a column; repeatable")
      ->type_name("NAME=DIST")
      ->allow_extra_args(false);
  cmd->add_option("--samples", o->samples,
                  "runs per point, each drawing the random values anew (default 1)")
      ->check(whole_number(kSamplesRule))
      ->type_name("N");
  cmd->add_option("--jobs", o->jobs, "worker threads (default: one per core)")
      ->check(whole_number(kJobsRule))
      ->type_name("J");
  cmd->add_option_function<std::string>(
         "--out", [o](const std::string& v) { o->out = v; },
         "write the table to FILE ('-': standard output); it is\n"
         "replaced only once the table is whole")
      ->type_name("FILE");
  cmd->add_flag("--summary", o->summary,
                "per recorded time the mean, 5, 50 and 95 per cent points\n"
                "of every recorded variable over the runs");
  cmd->footer(
      "Every run has a session of its own; its random values come from --seed (default 0)\n"
      "and the run's number, so the table is the same for any --jobs. Each value of the\n"
      "model's own parameter loop is a run of its own, with the loop variable as a column.\n"
      "A random start value of a parameter is drawn anew at every step; for a Monte Carlo\n"
      "study of an uncertain parameter use --sample, which draws it once per run.\n"
      "With --stats, standard error gets the figures of all runs: counts and seconds\n"
      "summed, the smallest and the largest step over the runs. Runs whose step was held\n"
      "at its minimum are counted in a warning on standard error; the exit status stays.");
  return {cmd, [o, &temporaries](std::ostream& out, std::ostream& err) {
            return run_sweep_command(*o, temporaries, out, err);
          }};
}

}  // namespace zv::cli
