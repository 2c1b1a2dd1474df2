"""Zorvek from Python: run a model, sweep its parameters, spread a sweep over Dask.

    import zorvek
    m = zorvek.Model("examples/predator_prey.MOD")
    df = m.run(params={"a": 1.2}, end=20)                 # DataFrame indexed by time
    table = zorvek.sweep("examples/logistic.MOD", vary={"r": [0.5, 1.0, 1.5]})

Runs compute in Zorvek's C++ core with the GIL released; a sweep uses one worker
thread per core, or the workers of a dask.distributed Client.
"""

import re
from collections import namedtuple

from . import _core

__all__ = ["Model", "ModelError", "Variable", "sweep"]

Variable = namedtuple("Variable", ["name", "kind", "start"])

# The run options, from the core's one table: what each keyword is and takes.
_OPTIONS = {o["keyword"]: o for o in _core.run_options()}


class ModelError(Exception):
    """A model Zorvek refused or a run that ended with an error: code and message."""

    def __init__(self, code, message, partial=None):
        super().__init__(f"{message} (code {code})")
        self.code = code
        self.message = message
        self.partial = partial  # what a failed run recorded, as a DataFrame


def _number_text(value):
    if isinstance(value, bool):
        raise TypeError("a start value is a number or a text, not a bool")
    if isinstance(value, (int, float)):
        return repr(float(value))
    return str(value)


def _settings(call, params=None, seed=None, classic=False, **options):
    """The settings dict of the core, from the keywords of run(...) or sweep(...)
    (CALL): the core checks each by the command line's rule."""
    s = {}
    for key, value in dict(options, params=params, seed=seed, classic=classic).items():
        option = _OPTIONS.get(key)
        if option is None or call not in option["calls"]:
            raise TypeError(f"unknown run option {key!r}")
        if value is None and option["optional"]:
            continue  # the model's own value, or none
        if option["kind"] == "time":
            value = _number_text(value)
        elif option["kind"] == "assignment":
            value = [f"{name}={_number_text(v)}" for name, v in value.items()]
        s[key] = value
    return s


def _options_doc(call, indent):
    """The run options of CALL ("run" or "sweep") for its docstring, each line
    after INDENT blanks."""
    pad = " " * indent
    lines = ["", pad + "Run options (keywords, each checked as its flag of zorvek run is):"]
    for key, o in _OPTIONS.items():
        if call not in o["calls"]:
            continue
        text = " ".join(o["help"].split())
        if o["kind"] == "switch":
            lines.append(f"{pad}    {key}={o['flag_value']} as {o['flag']}: {text} "
                         f"(default {o['default']})")
            continue
        if o["default"]:
            default = o["default"]
        else:
            default = "the model's own" if o["kind"] in ("time", "name") else "none"
        lines.append(f"{pad}    {key} as {o['flag']} {o['value_name']}: {text} "
                     f"(default {default})")
    return "\n".join(lines) + "\n"


def _read_text(path):
    # Read no further than a model file may be: /dev/zero would never end.
    with open(path, "rb") as f:
        text = f.read(_core.max_model_bytes + 1)
    if len(text) > _core.max_model_bytes:
        raise ModelError(117, f"{path}: is not a model file: longer than "
                              f"{_core.max_model_bytes >> 20} MB")
    return text


# The command line's flags in the core's messages, and the keywords that stand for them.
_FLAG_KEYWORDS = {"--vary": "vary", "--sample": "sample",
                  **{o["flag"]: key for key, o in _OPTIONS.items()}}


def _keyword_message(message):
    """The core's message with the keyword for the flag it names ("params: k=1: ..."
    for "zorvek sweep: --set k=1: ...")."""
    text = message.strip()
    if text.startswith("zorvek sweep: "):
        text = text[len("zorvek sweep: "):]
    return re.sub(r"^(--[a-z-]+):? ", lambda m: _FLAG_KEYWORDS.get(m.group(1), m.group(1)) + ": ",
                  text)


def _check_plan(plan):
    if plan["runs"] == 0 and plan["code"] != 0:
        raise ModelError(plan["code"], _keyword_message(plan["message"]))
    return plan


def _vary_list(vary):
    return [(str(name), [float(v) for v in values]) for name, values in (vary or {}).items()]


def _sample_list(sample):
    """[(name, "N(mean,sd)")] of sample={name: text}."""
    out = []
    for name, text in (sample or {}).items():
        if not isinstance(text, str):
            raise TypeError(f"sample: {name}: {text!r} is not a random value text such as "
                            "'N(0.5,0.05)'")
        out.append((str(name), text))
    return out


def _table(plan, runs):
    """The tidy table of zorvek sweep: run, point columns, time, recorded, error."""
    import numpy as np
    import pandas as pd

    names, recorded = plan["point_names"], plan["recorded"]
    lengths = [len(r[2]) for r in runs]
    cols = {"run": np.repeat(np.array([r[0] for r in runs], dtype=np.int64), lengths)}
    for i, name in enumerate(names):
        cols[name] = np.repeat(np.array([r[1][i] for r in runs], dtype=float), lengths)
    cols["time"] = np.concatenate([r[2] for r in runs]) if runs else np.zeros(0)
    values = (np.concatenate([r[3] for r in runs]) if runs
              else np.zeros((0, len(recorded))))
    for j, name in enumerate(recorded):
        cols[name] = values[:, j]
    cols["error"] = np.repeat(np.array([r[4] for r in runs], dtype=np.int64), lengths)
    return pd.DataFrame(cols)


def _summary(plan, runs):
    import pandas as pd

    times, stats, code, failed = _core.summary(len(plan["recorded"]), runs)
    cols = {"time": times}
    for j, name in enumerate(plan["recorded"]):
        for k, stat in enumerate(("mean", "p05", "p50", "p95")):
            cols[f"{name}_{stat}"] = stats[:, 4 * j + k]
    table = pd.DataFrame(cols)
    # As zorvek sweep --summary exits 1: the summary of the others is in .partial.
    if failed:
        raise ModelError(code, failed, partial=table)
    return table


class Model:
    """A model file, read once; every run starts from its text."""

    def __init__(self, path):
        self.path = str(path)
        self._text = _read_text(self.path)
        found = _core.variables(self._text)
        if isinstance(found, dict):
            raise ModelError(found["code"], found["message"].strip())
        self._variables = [Variable(*v) for v in found]

    @classmethod
    def from_text(cls, text, name="<text>"):
        """A model given as its text: the readable form (.zvm, a str), or the bytes of
        a .MOD file. The format is told by the text itself."""
        self = cls.__new__(cls)
        self.path = str(name)
        self._text = text.encode("utf-8") if isinstance(text, str) else bytes(text)
        found = _core.variables(self._text)
        if isinstance(found, dict):
            raise ModelError(found["code"], found["message"].strip())
        self._variables = [Variable(*v) for v in found]
        return self

    @property
    def variables(self):
        """Every variable in the file's order: (name, kind, start value text)."""
        return list(self._variables)

    def run(self, params=None, return_columns=None, end=None, seed=None, classic=False,
            jobs=None, **options):
        """Runs the model and returns a DataFrame indexed by time, one column per
        recorded variable. With a parameter loop in the model each loop value is a
        run of its own, and the table has the run and the loop variable as columns.
        A run that ends with an error raises ModelError (its rows in .partial)."""
        settings = _settings("run", params, seed, classic, end=end, **options)
        plan, runs = _core.run_range(self._text, settings, [], [], 1, 1, 1 << 62, jobs)
        _check_plan(plan)
        table = _table(plan, runs)
        if not plan["point_names"]:
            table = table.drop(columns=["run"])
        keep = [c for c in table.columns if c not in plan["recorded"]]
        if return_columns is not None:
            unknown = [c for c in return_columns if c not in plan["recorded"]]
            if unknown:
                raise KeyError(f"not recorded: {', '.join(map(str, unknown))}")
            keep += list(return_columns)
        else:
            keep += plan["recorded"]
        failed = [r for r in runs if r[4] != 0]
        table = table[keep].drop(columns=["error"]).set_index("time")
        if failed:
            raise ModelError(failed[0][4], failed[0][5], partial=table)
        return table


def _run_batch(text, settings, vary, sample, samples, first, last):
    """One batch of a sweep on a Dask worker: the run tuples of FIRST..LAST-1."""
    plan, runs = _core.run_range(text, settings, vary, sample, samples, first, last, 1)
    _check_plan(plan)
    return runs


def sweep(path, vary=None, samples=1, seed=0, jobs=None, summary=False, client=None,
          batch_size=None, sample=None, params=None, **run_options):
    """Runs the product of the VARY values (name -> values) SAMPLES times each and
    returns the table of zorvek sweep (or its summary). SAMPLE (name -> "N(mean,sd)",
    "R(low,high)" or "E(rate,0)") draws a value once per run, held for the whole run
    and shown as a column, as --sample does; PARAMS are start values as --set gives
    them. A summary over runs of which some failed raises ModelError, the summary of
    the others in .partial. With CLIENT, a dask.distributed.Client, batches of runs go
    to the cluster's workers; the model file's text is sent, and the result is the
    same as a local sweep."""
    text = _read_text(path)
    settings = _settings("sweep", params, seed, **run_options)
    axes = _vary_list(vary)
    draws = _sample_list(sample)
    if client is None:
        plan, runs = _core.run_range(text, settings, axes, draws, samples, 1, 1 << 62, jobs)
        _check_plan(plan)
    else:
        plan = _check_plan(_core.plan(text, settings, axes, draws, samples))
        total = plan["runs"]
        workers = max(1, len(client.scheduler_info().get("workers", {})))
        size = batch_size or max(1, -(-total // (4 * workers)))
        # A key of its own: with the content's key, a second sweep of the same model
        # shares it, and the first sweep's release cancels the second one's runs.
        data = client.scatter(text, broadcast=True, hash=False)
        futures = [client.submit(_run_batch, data, settings, axes, draws, samples, a,
                                 min(a + size, total + 1), pure=False)
                   for a in range(1, total + 1, size)]
        runs = [r for batch in client.gather(futures) for r in batch]
    return _summary(plan, runs) if summary else _table(plan, runs)


Model.run.__doc__ += _options_doc("run", 8)
sweep.__doc__ += _options_doc("sweep", 4)
