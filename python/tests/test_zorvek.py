"""The Python module against zorvek run and zorvek sweep, and a Dask cluster of two
worker processes against the local result. Run with PYTHONPATH at build/python."""

import io
import os
import subprocess
import tempfile
import unittest

import numpy as np
import pandas as pd

import zorvek

SOURCE = os.environ.get("ZV_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
BINARY = os.environ.get("ZV_BINARY", os.path.join(SOURCE, "build", "zorvek"))
EXAMPLES = os.path.join(SOURCE, "examples")
CLI_DATA = os.path.join(SOURCE, "tests", "data", "cli")


def cli_csv(*args):
    out = subprocess.run([BINARY, *args], capture_output=True, check=False)
    return out.returncode, pd.read_csv(io.BytesIO(out.stdout), float_precision="round_trip")


class ModelRun(unittest.TestCase):
    def test_run_equals_zorvek_run(self):
        path = os.path.join(EXAMPLES, "predator_prey.MOD")
        df = zorvek.Model(path).run(params={"birth": 1.2}, end=12, record=0.5)
        status, csv = cli_csv("run", path, "--set", "birth=1.2", "--end", "12", "--record", "0.5")
        self.assertEqual(status, 0)
        self.assertEqual(df.index.name, "time")
        self.assertEqual(list(df.index), list(csv["time"]))
        for col in df.columns:
            np.testing.assert_array_equal(df[col].to_numpy(), csv[f"{col}:0"].to_numpy())

    def test_return_columns_and_variables(self):
        m = zorvek.Model(os.path.join(EXAMPLES, "predator_prey.MOD"))
        names = [v.name for v in m.variables]
        self.assertIn("prey", names)
        self.assertEqual(m.variables[0].kind, "differential")
        df = m.run(return_columns=["pred"], end=2)
        self.assertEqual(list(df.columns), ["pred"])
        with self.assertRaises(KeyError):
            m.run(return_columns=["birth"], end=2)

    def test_loop_values_are_runs(self):
        df = zorvek.Model(os.path.join(EXAMPLES, "growth_loop.MOD")).run(end=1)
        self.assertEqual(list(df.columns), ["run", "r", "N"])
        self.assertEqual(sorted(set(df["run"])), [1, 2, 3, 4, 5])
        last = df[df["run"] == 5]
        self.assertAlmostEqual(last["N"].iloc[-1], np.exp(0.5), places=5)

    def test_errors_carry_code_and_message(self):
        m = zorvek.Model(os.path.join(CLI_DATA, "divzero.MOD"))
        with self.assertRaises(zorvek.ModelError) as e:
            m.run(end=5)
        self.assertEqual(e.exception.code, 60)
        self.assertIn("Division by Zero", e.exception.message)
        self.assertEqual(list(e.exception.partial.index), [0.0, 1.0, 2.0])
        with self.assertRaises(zorvek.ModelError) as e:
            m.run(params={"nope": 1})
        self.assertEqual(e.exception.code, 153)
        with self.assertRaises(zorvek.ModelError):
            m.run(end=-1)
        with self.assertRaises(TypeError):
            m.run(colour="red")


class ModelMethod(unittest.TestCase):
    def test_the_models_method_runs_unless_method_is_given(self):
        shipped = os.path.join(EXAMPLES, "predator_prey.zvm")
        with open(shipped, encoding="utf-8", newline="") as f:
            text = f.read()
        self.assertIn("options:\n", text)
        with tempfile.TemporaryDirectory() as folder:
            named = os.path.join(folder, "named.zvm")
            with open(named, "w", encoding="utf-8", newline="") as f:
                f.write(text.replace("options:\n", "options:\n  method = dopri5\n", 1))
            plain, with_method = zorvek.Model(shipped), zorvek.Model(named)
            from_file = with_method.run()
            pd.testing.assert_frame_equal(from_file, plain.run(method="dopri5"))
            self.assertFalse(from_file.equals(plain.run()))
            pd.testing.assert_frame_equal(with_method.run(method="england"), plain.run())
            swept = zorvek.sweep(named, samples=1, seed=1)
            given = zorvek.sweep(shipped, samples=1, seed=1, method="dopri5")
            pd.testing.assert_frame_equal(swept, given)


class Sweep(unittest.TestCase):
    def test_sweep_equals_zorvek_sweep(self):
        path = os.path.join(EXAMPLES, "random_decay.MOD")
        table = zorvek.sweep(path, vary={"M": [50, 100]}, samples=4, seed=9, end=5, jobs=2)
        status, csv = cli_csv("sweep", path, "--vary", "M=50:100:2", "--samples", "4",
                              "--seed", "9", "--end", "5")
        self.assertEqual(status, 0)
        self.assertEqual(list(table.columns), list(csv.columns))
        for col in table.columns:
            np.testing.assert_array_equal(table[col].to_numpy(), csv[col].to_numpy())

    def test_summary_equals_zorvek_sweep_summary(self):
        path = os.path.join(EXAMPLES, "random_decay.MOD")
        summary = zorvek.sweep(path, samples=30, seed=2, end=4, summary=True)
        status, csv = cli_csv("sweep", path, "--samples", "30", "--seed", "2", "--end", "4",
                              "--summary")
        self.assertEqual(status, 0)
        self.assertEqual(list(summary.columns), list(csv.columns))
        np.testing.assert_array_equal(summary.to_numpy(), csv.to_numpy())

    def test_threads_do_not_change_the_table(self):
        path = os.path.join(EXAMPLES, "random_decay.MOD")
        one = zorvek.sweep(path, samples=12, seed=4, end=3, jobs=1)
        four = zorvek.sweep(path, samples=12, seed=4, end=3, jobs=4)
        pd.testing.assert_frame_equal(one, four)


class DaskCluster(unittest.TestCase):
    def test_cluster_result_equals_local(self):
        from distributed import Client, LocalCluster

        path = os.path.join(EXAMPLES, "random_decay.MOD")
        kwargs = dict(vary={"M": [50, 75, 100]}, samples=5, seed=11, end=6)
        local = zorvek.sweep(path, **kwargs)
        with LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                          dashboard_address=None) as cluster, Client(cluster) as client:
            # On a busy machine the worker processes may still be starting.
            client.wait_for_workers(n_workers=2, timeout=120)
            remote = zorvek.sweep(path, client=client, batch_size=4, **kwargs)
            summary = zorvek.sweep(path, client=client, summary=True, **kwargs)
        pd.testing.assert_frame_equal(local, remote)
        pd.testing.assert_frame_equal(zorvek.sweep(path, summary=True, **kwargs), summary)
        self.assertEqual(len(set(remote["run"])), 15)


if __name__ == "__main__":
    unittest.main()
