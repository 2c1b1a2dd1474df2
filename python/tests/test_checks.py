"""The keywords are checked by the command line's rules, failed runs of a summary
are not left out without a word, --sample draws once per run, and Ctrl-C or too
many threads end a run or sweep cleanly. Run with PYTHONPATH at build/python."""

import os
import signal
import subprocess
import sys
import textwrap
import time
import unittest

import numpy as np

import zorvek

SOURCE = os.environ.get("ZV_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
EXAMPLES = os.path.join(SOURCE, "examples")
CLI_DATA = os.path.join(SOURCE, "tests", "data", "cli")
LOGISTIC = os.path.join(CLI_DATA, "logistic.MOD")  # N0 10, r, K 1000


class KeywordChecks(unittest.TestCase):
    def test_refused_keywords_name_the_argument(self):
        # (keywords, exception, text the message holds)
        cases = [
            (dict(samples=0), ValueError, "samples: '0' is not a whole number from 1"),
            (dict(samples=-3), ValueError, "samples: '-3' is not a whole number"),
            (dict(samples=2.7), TypeError, "samples: 2.7 is not a whole number"),
            (dict(samples=True), TypeError, "samples: True is not a whole number"),
            (dict(max_runs=0), ValueError, "max_runs: '0' is not a whole number from 1"),
            (dict(seed=1.5), TypeError, "seed: 1.5 is not a whole number"),
            (dict(seed=-1), ValueError, "seed: '-1' is not a whole number"),
            (dict(seed=2**64), ValueError,
             "seed: '18446744073709551616' is not a whole number from 0 to 18446744073709551615"),
            (dict(language="fr"), ValueError, "language: 'fr' is not en or de"),
            (dict(language=1), TypeError, "language: 1 is not a text"),
            (dict(jobs=-1), ValueError, "jobs: '-1' is not a whole number"),
            (dict(jobs=0), ValueError, "jobs: '0' is not a whole number from 1 to 1024"),
            (dict(jobs=5000), ValueError, "jobs: '5000' is not a whole number from 1 to 1024"),
            (dict(range_check="no"), TypeError, "range_check: 'no' is not True or False"),
            (dict(relative_error=1), TypeError, "relative_error: 1 is not True or False"),
            (dict(sample={"r": 0.5}), TypeError, "sample: r: 0.5 is not a random value text"),
            (dict(method="radau"), ValueError, "method: unknown method 'radau'; the methods are"),
            (dict(method=4), TypeError, "method: 4 is not a text"),
            (dict(abs_tol=0), ValueError, "abs_tol: must be a positive number"),
            (dict(abs_tol="1e-6"), TypeError, "abs_tol: '1e-6' is not a number"),
            # A switch is True or False: a text "no" would have turned the rule on.
            (dict(classic_end_time="no"), TypeError,
             "classic_end_time: 'no' is not True or False"),
            (dict(classic=1), TypeError, "classic: 1 is not True or False"),
            (dict(record_vars="N"), TypeError, "record_vars: 'N' is not a list of texts"),
            (dict(record_vars=[3]), TypeError, "record_vars: 3 is not a text"),
            (dict(record_vars=[""]), ValueError, "record_vars: '' is not a variable name"),
            # Options of the command line alone are no keywords.
            (dict(stats=True), TypeError, "unknown run option 'stats'"),
            (dict(machine_code=False), TypeError, "unknown run option 'machine_code'"),
        ]
        for kwargs, error, text in cases:
            with self.subTest(**{k: repr(v) for k, v in kwargs.items()}):
                with self.assertRaises(error) as e:
                    zorvek.sweep(LOGISTIC, end=1, **kwargs)
                self.assertIn(text, str(e.exception))
                self.assertLess(len(str(e.exception)), 200)  # no model text quoted

    def test_model_run_checks_the_same_and_names_its_keywords(self):
        m = zorvek.Model(LOGISTIC)
        for kwargs, error in [(dict(seed=2**64), ValueError), (dict(max_runs=0), ValueError),
                              (dict(jobs=-1), ValueError), (dict(language="fr"), ValueError),
                              (dict(range_check="no"), TypeError)]:
            with self.subTest(**{k: repr(v) for k, v in kwargs.items()}):
                with self.assertRaises(error):
                    m.run(end=1, **kwargs)
        with self.assertRaises(zorvek.ModelError) as e:
            m.run(params={"nope": 1})
        self.assertTrue(e.exception.message.startswith("params: nope=1.0: variable not found"),
                        e.exception.message)
        with self.assertRaises(zorvek.ModelError) as e:
            m.run(end="x")
        self.assertTrue(e.exception.message.startswith("end: "), e.exception.message)
        # Within the rules all is taken: the largest seed, numpy's integers.
        m.run(end=1, seed=2**64 - 1, max_runs=np.int64(3), jobs=np.int32(2))

    def test_sweep_refusals_name_vary_and_sample(self):
        cases = [
            (dict(vary={"r": [1.0]}, sample={"r": "N(1,1)"}), "sample: r: r is given twice"),
            (dict(sample={"r": "N(1,-1)"}), "sample: r=N(1,-1): Error 125"),
            (dict(sample={"r": "7"}), "sample: r=7: is not a random value"),
            (dict(vary={"q": [1.0]}), "vary: q: variable not found [q]"),
        ]
        for kwargs, text in cases:
            with self.subTest(text=text):
                with self.assertRaises(zorvek.ModelError) as e:
                    zorvek.sweep(LOGISTIC, end=1, **kwargs)
                self.assertIn(text, e.exception.message)

    def test_record_vars_choose_the_columns_as_record_var_does(self):
        path = os.path.join(EXAMPLES, "predator_prey.MOD")  # records prey, pred, ratio
        m = zorvek.Model(path)
        whole = m.run(end=2)
        self.assertEqual(list(whole.columns), ["prey", "pred", "ratio"])
        chosen = m.run(end=2, record_vars=["births", "pred"])
        self.assertEqual(list(chosen.columns), ["pred", "births"])  # the model's order
        np.testing.assert_array_equal(chosen["pred"].to_numpy(), whole["pred"].to_numpy())
        np.testing.assert_allclose(chosen["births"].to_numpy(), 1.1 * whole["prey"].to_numpy(),
                                   rtol=1e-12)
        table = zorvek.sweep(path, vary={"birth": [1.0, 2.0]}, end=1, record_vars=["eaten"])
        self.assertEqual(list(table.columns), ["run", "birth", "time", "eaten", "error"])
        for name, text in [("birth", "record_vars: birth: 'birth' is a parameter, which has no "
                                     "chart; the variables it can record are: prey, pred, "
                                     "eaten, births, ratio"),
                           ("nope", "record_vars: nope: the model has no variable 'nope'")]:
            with self.subTest(name=name):
                with self.assertRaises(zorvek.ModelError) as e:
                    m.run(end=1, record_vars=["prey", name])
                self.assertTrue(e.exception.message.startswith(text), e.exception.message)

    def test_docstrings_list_every_run_option_of_the_table(self):
        for call, doc in [("run", zorvek.Model.run.__doc__), ("sweep", zorvek.sweep.__doc__)]:
            for option in zorvek._core.run_options():
                with self.subTest(call=call, keyword=option["keyword"]):
                    self.assertIn(call, option["calls"])
                    self.assertIn(f"    {option['keyword']}", doc)
                    self.assertIn(option["flag"], doc)
        self.assertIn("method as --method NAME: integration method: england", zorvek.sweep.__doc__)
        self.assertIn("range_check=False as --no-range-check", zorvek.Model.run.__doc__)

    def test_a_file_without_end_is_refused_unread(self):
        with self.assertRaises(zorvek.ModelError) as e:
            zorvek.sweep("/dev/zero")
        self.assertIn("longer than 16 MB", e.exception.message)


class FailedRunsAndSamples(unittest.TestCase):
    def test_summary_over_failed_runs_raises_with_the_others_in_partial(self):
        path = os.path.join(CLI_DATA, "divzero.MOD")  # f = 1/(3-x): fails from x = 0
        with self.assertRaises(zorvek.ModelError) as e:
            zorvek.sweep(path, vary={"x": [0.0, 5.0, 6.0]}, end=4, summary=True)
        self.assertEqual(e.exception.code, 60)
        self.assertIn("1 of 3 runs ended with an error (left out of the summary)",
                      e.exception.message)
        self.assertIn("run 1: ", e.exception.message)
        partial = e.exception.partial
        self.assertEqual(list(partial["time"]), [0.0, 1.0, 2.0, 3.0, 4.0])
        # the mean of the two good runs (x = 5 + t and 6 + t)
        self.assertEqual(partial["x_mean"].iloc[-1], 9.5)

    def test_sample_is_a_column_drawn_once_per_run(self):
        table = zorvek.sweep(LOGISTIC, sample={"r": "N(0.5,0.05)"}, samples=300, seed=3,
                             end=10, record=5, error_limit=1e-9, min_step=1e-9)
        self.assertEqual(list(table.columns), ["run", "r", "time", "N", "error"])
        per_run = table.groupby("run")["r"].nunique()
        self.assertTrue((per_run == 1).all())
        closed = 1000.0 / (1.0 + 99.0 * np.exp(-table["r"] * table["time"]))
        np.testing.assert_allclose(table["N"], closed, rtol=1e-5)
        at10 = table[table["time"] == 10]["N"]
        lo, hi = np.quantile(at10, [0.05, 0.95])
        band = 1000.0 / (1.0 + 99.0 * np.exp(-(0.5 + np.array([-1.6449, 1.6449]) * 0.05) * 10))
        self.assertAlmostEqual(lo, band[0], delta=25)
        self.assertAlmostEqual(hi, band[1], delta=25)


def _child(code, timeout=120, **kwargs):
    """Runs CODE in a Python of its own with this one's module path."""
    return subprocess.Popen([sys.executable, "-c", textwrap.dedent(code)],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                            env=dict(os.environ), **kwargs)


class CleanEnds(unittest.TestCase):
    # Ctrl-C while a run or a sweep goes on: KeyboardInterrupt, the workers ended.
    INTERRUPTED = """
        import os, sys, zorvek
        def threads():
            return len(os.listdir("/proc/self/task"))
        before = threads()
        print("ready", flush=True)
        try:
            WORK
        except KeyboardInterrupt:
            print("interrupted", threads() - before, flush=True)
    """

    def interrupt(self, work):
        child = _child(self.INTERRUPTED.replace("WORK", work))
        self.assertEqual(child.stdout.readline().strip(), "ready")
        time.sleep(1.0)  # into the work, which would take hours
        child.send_signal(signal.SIGINT)
        try:
            out, err = child.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            child.kill()
            self.fail("Ctrl-C did not end the work")
        self.assertEqual(out.strip(), "interrupted 0", err)

    def test_ctrl_c_ends_a_sweep(self):
        self.interrupt(f"zorvek.sweep({LOGISTIC!r}, samples=10**9, end=1e6, record=1e6, "
                       "jobs=2, summary=True)")

    def test_ctrl_c_ends_a_run(self):
        self.interrupt(f"zorvek.Model({LOGISTIC!r}).run(end=1e12, record=1e12, max_step=1e-3, step=1e-3)")

    def test_threads_that_cannot_start_raise(self):
        child = _child(f"""
            import resource, zorvek
            import pandas
            with open("/proc/self/status") as f:
                size = [int(l.split()[1]) for l in f if l.startswith("VmSize")][0] * 1024
            limit = size + (256 << 20)
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
            try:
                zorvek.sweep({LOGISTIC!r}, samples=2000, end=1, jobs=1024)
            except RuntimeError as e:
                print("refused:", e)
            except MemoryError:
                print("out of memory")
        """)
        out, err = child.communicate(timeout=120)
        # The threads that did start may run short of memory before the next one
        # fails to start: either ends the sweep cleanly.
        if "out of memory" not in out:
            self.assertIn("refused: zorvek: cannot start 1024 worker threads (", out, err)
            self.assertIn("give fewer jobs", out)


class Methods(unittest.TestCase):
    def test_the_stiff_method_runs_robertsons_kinetics_as_the_command_line_does(self):
        path = os.path.join(EXAMPLES, "robertson.MOD")
        table = zorvek.Model(path).run(method="bdf", error_limit=1e-8, abs_tol=1e-14)
        cli = subprocess.run([os.environ["ZV_BINARY"], "run", path, "--method", "bdf",
                              "--error-limit", "1e-8", "--abs-tol", "1e-14"],
                             capture_output=True, text=True, check=True)
        last = [float(x) for x in cli.stdout.strip().splitlines()[-1].split(",")]
        self.assertEqual(table.index[-1], last[0])
        np.testing.assert_allclose(table.iloc[-1].to_numpy(), last[1:], rtol=1e-12)
        self.assertGreaterEqual(table["y2"].min(), -1e-12)
        # The published state at t = 40.
        at40 = zorvek.Model(path).run(method="bdf", end=40, record=40, max_step=40,
                                      error_limit=1e-8, abs_tol=1e-14).iloc[-1]
        np.testing.assert_allclose(at40.to_numpy(), [0.7158270687, 9.185534764e-6, 0.2841637457],
                                   rtol=1e-4)

    def test_a_sweep_takes_the_method(self):
        t = zorvek.sweep(LOGISTIC, end=5, method="dopri5", error_limit=1e-10, abs_tol=1e-10)
        self.assertGreater(len(t), 1)


if __name__ == "__main__":
    unittest.main()
