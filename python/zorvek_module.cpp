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
#include "commands/run_option_table.h"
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

// Keyword KEY's value V as a switch: True or False only.
bool switch_of(const py::handle v, const std::string& key) {
  if (!PyBool_Check(v.ptr())) throw py::type_error(key + ": " + shown(v) + " is not True or False");
  return v.cast<bool>();
}

// Keyword KEY's value V as a text.
std::string text_of(const py::handle v, const std::string& key) {
  if (!py::isinstance<py::str>(v)) throw py::type_error(key + ": " + shown(v) + " is not a text");
  return v.cast<std::string>();
}

// Gives O the keyword's value V in S, checked by the command line's rule for O: a
// TypeError for a value of the wrong type, a ValueError for one the rule refuses.
void take_keyword(const RunOption& o, const py::handle v, RunSettings& s) {
  const std::string key = o.keyword;
  const auto take = [&](const std::string& text) {
    if (const std::string why = o.take(o, s, text); !why.empty())
      throw py::value_error(key + ": " + why);
  };
  switch (o.kind) {
    case RunOptionKind::TIME:
      return take(text_of(v, key));  // the package writes numbers as the command line types them
    case RunOptionKind::NUMBER:
      if (!py::isinstance<py::float_>(v) && !py::isinstance<py::int_>(v))
        throw py::type_error(key + ": " + shown(v) + " is not a number");
      if (const double x = v.cast<double>(); !(x > 0.0) || !std::isfinite(x))
        throw py::value_error(key + ": must be a positive number");
      return take(shortest_text(v.cast<double>()));
    case RunOptionKind::COUNT:
      return take(std::to_string(whole_of(v, *o.rule)));
    case RunOptionKind::WORD:
      return take(text_of(v, key));
    case RunOptionKind::ASSIGNMENT:
    case RunOptionKind::NAME:
      if (py::isinstance<py::str>(v) || !py::isinstance<py::sequence>(v))
        throw py::type_error(key + ": " + shown(v) + " is not a list of texts");
      for (const py::handle item : v.cast<py::sequence>()) take(text_of(item, key));
      return;
    case RunOptionKind::SWITCH:
      s.*o.setting = switch_of(v, key);
      return;
    case RunOptionKind::ALL_CLASSIC:
      break;
  }
  throw py::type_error("unknown run option '" + key + "'");
}

// The settings dict the package makes: the run options by their keywords (the
// start values already as "NAME=VALUE" texts), read by the run option table.
RunSettings settings_of(const py::dict& d) {
  RunSettings s;
  s.command = "sweep";
  for (const auto& [key, value] : d) {
    const std::string k = py::str(key).cast<std::string>();
    const RunOption* o = run_option_by_keyword(k);
    if (!o || !(o->use & USE_PYTHON)) throw py::type_error("unknown run option '" + k + "'");
    take_keyword(*o, value, s);
  }
  return s;
}

// The run options Python takes, as dicts: keyword, flag, kind, value name, help,
// default (the command line's text, or for a switch its value and flag_value, the
// value the flag stands for), optional (None leaves it unset) and the calls that
// take it ("run", "sweep").
py::list run_option_list() {
  const RunSettings defaults;
  py::list out;
  for (const RunOption& o : run_options()) {
    if (!o.keyword || !(o.use & USE_PYTHON)) continue;
    py::dict d;
    d["keyword"] = o.keyword;
    d["flag"] = o.flag;
    d["kind"] = run_option_kind_word(o.kind);
    d["value_name"] = run_option_value_name(o);
    d["help"] = run_option_description(o);
    if (o.kind == RunOptionKind::SWITCH) {
      d["default"] = py::bool_(defaults.*o.setting);
      d["flag_value"] = py::bool_(o.when_given);  // the keyword's value the flag stands for
    } else {
      d["default"] = o.default_text;
    }
    d["optional"] = o.kind != RunOptionKind::SWITCH && *o.default_text == '\0';
    py::list calls;
    if (o.use & USE_PY_RUN) calls.append("run");
    if (o.use & USE_PY_SWEEP) calls.append("sweep");
    d["calls"] = calls;
    out.append(d);
  }
  return out;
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
  m.def("run_options", &zv::run_option_list,
        "The run options: keyword, flag, kind, value name, help, default, calls.");
  m.attr("max_model_bytes") = zv::kMaxModelTextBytes;
}
