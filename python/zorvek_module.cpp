// zorvek._core: the entry points of zorvek run and zorvek sweep for Python. The
// model comes as its file's text, so that Dask workers need no shared files; runs
// compute with the GIL released. The Python package builds the DataFrames.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <atomic>
#include <cmath>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "base/numbers.h"
#include "base/text_encoding.h"
#include "commands/batch_run.h"
#include "commands/model_commands.h"
#include "commands/option_rules.h"
#include "commands/run_pool.h"
#include "commands/sweep_summary.h"
#include "model/stack_reader.h"
#include "session/display_strings.h"
#include "session/random_values.h"
#include "simulation/methods.h"

namespace py = pybind11;

namespace zv {
namespace {

using Axes = std::vector<std::pair<std::string, std::vector<double>>>;
using Draws = std::vector<std::pair<std::string, std::string>>;

// The text of V for a message: repr() of it.
std::string shown(const py::handle v) { return py::repr(v).cast<std::string>(); }

// Keyword KEY's value V as a whole number by the command line's RULE: a TypeError
// for what is no integer (a float, a bool, a text), a ValueError for one out of range.
std::uint64_t whole_of(const py::handle v, const WholeNumberRule& rule) {
  const std::string key = rule.keyword;
  if (PyBool_Check(v.ptr()) || !PyIndex_Check(v.ptr()))
    throw py::type_error(key + ": " + shown(v) + " is not a whole number");
  const auto i = py::reinterpret_steal<py::object>(PyNumber_Index(v.ptr()));
  if (!i) throw py::error_already_set();
  std::uint64_t got = 0;
  if (const std::string why = read_whole_number(rule, py::str(i).cast<std::string>(), got);
      !why.empty())
    throw py::value_error(key + ": " + why);
  return got;
}

// Keyword KEY's value as a switch: True or False only.
bool switch_of(const py::dict& d, const char* key) {
  const py::object v = d[key];
  if (!PyBool_Check(v.ptr()))
    throw py::type_error(std::string(key) + ": " + shown(v) + " is not True or False");
  return v.cast<bool>();
}

// The language keyword, by the command line's table.
LANGUAGETYPE language_of(const py::handle v) {
  if (!py::isinstance<py::str>(v)) throw py::type_error("language: " + shown(v) + " is not a text");
  LANGUAGETYPE got = ENGLISH;
  if (const std::string why = read_language(v.cast<std::string>(), got); !why.empty())
    throw py::value_error("language: " + why);
  return got;
}

// The settings dict the package makes: times [(flag, text)], sets ["NAME=VALUE"],
// seed, language and the switches.
RunSettings settings_of(const py::dict& d) {
  RunSettings s;
  s.command = "sweep";
  for (const auto& [flag, text] :
       d["times"].cast<std::vector<std::pair<std::string, std::string>>>()) {
    TimeOptionValue t = time_option(flag, text);
    if (!t.slot) throw py::value_error("unknown run option " + flag);
    s.times.push_back(t);
  }
  s.sets = d["sets"].cast<std::vector<std::string>>();
  if (!d["seed"].is_none()) s.seed = whole_of(d["seed"], kSeedRule);
  s.language = language_of(d["language"]);
  s.range_check = switch_of(d, "range_check");
  s.relative_error = switch_of(d, "relative_error");
  for (const ClassicRule& c : kClassicRules)
    if (d.contains(c.keyword)) s.*c.setting = d[c.keyword].cast<bool>();
  s.max_runs = static_cast<int>(whole_of(d["max_runs"], kMaxRunsRule));
  if (!py::isinstance<py::str>(d["method"]))
    throw py::type_error("method: " + shown(d["method"]) + " is not a text");
  s.method = d["method"].cast<std::string>();
  if (find_method(s.method) < 0)
    throw py::value_error("method: unknown method '" + s.method +
                          "'; the methods are: " + method_names());
  if (!py::isinstance<py::float_>(d["abs_tol"]) && !py::isinstance<py::int_>(d["abs_tol"]))
    throw py::type_error("abs_tol: " + shown(d["abs_tol"]) + " is not a number");
  s.abs_tol = d["abs_tol"].cast<double>();
  if (!(s.abs_tol > 0.0) || !std::isfinite(s.abs_tol))
    throw py::value_error("abs_tol: must be a positive number");
  return s;
}

SweepRequest request_of(const py::dict& settings, const Axes& vary, const Draws& sample,
                        const py::object& samples) {
  SweepRequest req;
  req.settings = settings_of(settings);
  for (const auto& [name, values] : vary) req.vary.push_back({name, values});
  for (const auto& [name, text] : sample) req.sample.push_back({name, text});
  req.samples = static_cast<std::int64_t>(whole_of(samples, kSamplesRule));
  return req;
}

// The worker threads of keyword jobs: None for one per core.
unsigned jobs_of(const py::object& jobs) {
  return worker_count(jobs.is_none() ? 0 : static_cast<unsigned>(whole_of(jobs, kJobsRule)));
}

// Thrown by the progress call when Python has a signal to raise (Ctrl-C).
struct Interrupted {};

// Lets Python's signal handlers run on the calling thread between runs and about
// every 100 ms of one: with Ctrl-C the sweep is called off and its runs halted.
void check_signals(std::int64_t) {
  py::gil_scoped_acquire gil;
  if (PyErr_CheckSignals() != 0) throw Interrupted{};
}

// The plan as a dict; a refusal as {"code", "message"}.
py::dict plan_dict(const PlanOutcome& p) {
  py::dict d;
  d["code"] = static_cast<int>(p.code);
  d["message"] = p.message;
  d["note"] = p.note;
  d["point_names"] = p.plan.point_names;
  d["recorded"] = p.plan.recorded;
  d["runs"] = p.status == 0 ? p.plan.runs() : 0;
  return d;
}

py::array_t<double> array_of(const std::vector<double>& v) {
  return py::array_t<double>(static_cast<py::ssize_t>(v.size()), v.data());
}

// (run, point, time, values[rows, variables], error, message)
py::tuple run_tuple(const RunSeries& r) {
  const auto rows = static_cast<py::ssize_t>(r.time.size());
  const auto vars = static_cast<py::ssize_t>(r.values.size());
  py::array_t<double> values({rows, vars});
  auto m = values.mutable_unchecked<2>();
  for (py::ssize_t v = 0; v < vars; ++v)
    for (py::ssize_t i = 0; i < rows; ++i)
      m(i, v) = r.values[static_cast<std::size_t>(v)][static_cast<std::size_t>(i)];
  return py::make_tuple(r.run, r.point, array_of(r.time), values, static_cast<int>(r.error),
                        r.message);
}

py::dict plan(const py::bytes& text, const py::dict& settings, const Axes& vary,
              const Draws& sample, const py::object& samples) {
  const SweepRequest req = request_of(settings, vary, sample, samples);
  const std::string t = text;
  PlanOutcome p;
  {
    py::gil_scoped_release nogil;
    const ModelText model(t);
    p = plan_sweep(model, req);
  }
  return plan_dict(p);
}

// Runs FIRST..LAST-1 on JOBS threads (None: one per core). Ctrl-C raises
// KeyboardInterrupt once the runs going on have halted.
py::tuple run_range(const py::bytes& text, const py::dict& settings, const Axes& vary,
                    const Draws& sample, const py::object& samples, std::int64_t first,
                    std::int64_t last, const py::object& jobs) {
  const SweepRequest req = request_of(settings, vary, sample, samples);
  const unsigned threads = jobs_of(jobs);
  const std::string t = text;
  PlanOutcome p;
  std::vector<RunSeries> runs;
  try {
    py::gil_scoped_release nogil;
    const ModelText model(t);
    p = plan_sweep(model, req);
    if (p.status == 0)
      run_sweep(
          model, req, p.plan, first, std::min(last, p.plan.runs() + 1), threads,
          [&runs](RunSeries&& r) { runs.push_back(std::move(r)); }, check_signals);
  } catch (const Interrupted&) {
    throw py::error_already_set();
  } catch (const std::system_error& e) {
    throw std::runtime_error("zorvek: " + worker_failure_text(threads, e) + "; give fewer jobs");
  }
  py::list out;
  for (const RunSeries& r : runs) out.append(run_tuple(r));
  return py::make_tuple(plan_dict(p), out);
}

// The summary of runs given as run tuples: (times, stats[rows, 4 * variables],
// code of the first failed run, the failures' text), the code 0 and the text empty
// when every run ended well.
py::tuple summary(std::size_t variables, const py::list& runs) {
  SweepSummary s(variables);
  SweepFailures failures;
  MSGCODE first_code = ERROK;
  for (const py::handle h : runs) {
    const auto t = h.cast<py::tuple>();
    failures.note(t[0].cast<std::int64_t>(), static_cast<MSGCODE>(t[4].cast<int>()),
                  t[5].cast<std::string>(), false);
    if (first_code == ERROK) first_code = static_cast<MSGCODE>(t[4].cast<int>());
    RunSeries r;
    r.time = t[2].cast<std::vector<double>>();
    const auto values = t[3].cast<py::array_t<double, py::array::c_style | py::array::forcecast>>();
    const auto m = values.unchecked<2>();
    r.values.assign(variables, std::vector<double>(r.time.size()));
    for (py::ssize_t i = 0; i < m.shape(0); ++i)
      for (py::ssize_t v = 0; v < m.shape(1) && v < static_cast<py::ssize_t>(variables); ++v)
        r.values[static_cast<std::size_t>(v)][static_cast<std::size_t>(i)] = m(i, v);
    r.error = static_cast<MSGCODE>(t[4].cast<int>());
    s.add(r);
  }
  const auto rows = s.rows();
  std::vector<double> times;
  py::array_t<double> stats(
      {static_cast<py::ssize_t>(rows.size()), static_cast<py::ssize_t>(4 * variables)});
  auto m = stats.mutable_unchecked<2>();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    times.push_back(rows[i].time);
    for (std::size_t c = 0; c < rows[i].stats.size(); ++c)
      m(static_cast<py::ssize_t>(i), static_cast<py::ssize_t>(c)) = rows[i].stats[c];
  }
  return py::make_tuple(array_of(times), stats, static_cast<int>(first_code),
                        failures.text(static_cast<std::int64_t>(runs.size()), true));
}

// [(name, kind, start value text)] in the file's order, or {"code", "message"}.
py::object variables(const py::bytes& text) {
  const std::string t = text;
  const ModelText model(t);
  ZVDATA zv;
  const LoadOutcome lo = load_model_command(zv, model.path());
  if (!lo.loaded) {
    py::dict d;
    d["code"] = static_cast<int>(lo.code);
    d["message"] = message_terminal_text(zv, lo.code, lo.addinfo.view(), lo.level);
    return d;
  }
  py::list out;
  for (int i = 0; i < zv.ACTMOD.NOFVAR; ++i)
    out.append(py::make_tuple(latin1_to_utf8(zv.ACTMOD.VDESCR[i].NAME.view()),
                              std::string(variable_kind_word(zv.ACTMOD.VDESCR[i].VTYPE)),
                              latin1_to_utf8(start_value_text(zv, i, false))));
  return out;
}

}  // namespace
}  // namespace zv

PYBIND11_MODULE(_core, m) {
  m.doc() = "Zorvek's simulation core: runs and sweeps of a model given as its file's text.";
  m.def("plan", &zv::plan, "The plan of a sweep: point columns, recorded variables, run count.");
  m.def("run_range", &zv::run_range, "Runs FIRST..LAST-1 of a sweep on JOBS threads.");
  m.def("summary", &zv::summary, "Mean, p05, p50, p95 per recorded time over the runs.");
  m.def("variables", &zv::variables, "Every variable: name, kind and start value text.");
  m.def(
      "cores", [] { return zv::worker_count(0); }, "Worker threads of a sweep by default.");
  m.attr("max_model_bytes") = zv::kMaxModelTextBytes;
}
