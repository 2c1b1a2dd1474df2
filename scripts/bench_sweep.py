"""Figures of many runs, each a ratio of two timings made in the same run:
zorvek sweep with 2 jobs against 1 job (200 runs), one sweep of 1,000 runs
against 1,000 zorvek run processes, and the Python module's run against zorvek
run of the same model. Usage: bench_sweep.py ZORVEK SOURCE_DIR (with PYTHONPATH at
the build's python folder). Exit status 1 when a figure misses its bar."""

import os
import subprocess
import sys
import time

ZORVEK, SOURCE = sys.argv[1], sys.argv[2]
LOGISTIC = os.path.join(SOURCE, "examples", "logistic.MOD")
PREDATOR = os.path.join(SOURCE, "examples", "predator_prey.MOD")


def best_of(n, fn):
    times = []
    for _ in range(n):
        t0 = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t0)
    return min(times)


def quiet(args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def figure(name, ratio, bar, below):
    ok = ratio <= bar if below else ratio >= bar
    sign = "<=" if below else ">="
    print(f"{name}: {ratio:.3f} (bar {sign} {bar}) {'ok' if ok else 'MISSED'}")
    return ok


def main():
    ok = True
    sweep200 = [ZORVEK, "sweep", PREDATOR, "--vary", "birth=1:1.4:200", "--end", "100"]
    one = best_of(3, lambda: quiet(sweep200 + ["--jobs", "1"]))
    two = best_of(3, lambda: quiet(sweep200 + ["--jobs", "2"]))
    print(f"sweep of 200 runs: --jobs 1 {one:.3f} s, --jobs 2 {two:.3f} s")
    ok &= figure("sweep --jobs 2 / --jobs 1", two / one, 0.6, True)

    values = [0.1 + 0.9 * i / 999 for i in range(1000)]
    sweep1000 = [ZORVEK, "sweep", LOGISTIC, "--vary", "r=0.1:1:1000", "--end", "40", "--jobs", "1"]
    t_sweep = best_of(3, lambda: quiet(sweep1000))
    t0 = time.perf_counter()
    for r in values:
        quiet([ZORVEK, "run", LOGISTIC, "--set", f"r={r!r}", "--end", "40"])
    t_procs = time.perf_counter() - t0
    print(f"1000 runs: one sweep (--jobs 1) {t_sweep:.3f} s, 1000 processes {t_procs:.3f} s")
    ok &= figure("1000 processes / one sweep", t_procs / t_sweep, 20.0, False)

    import zorvek

    model = zorvek.Model(PREDATOR)
    opts = dict(end=400)
    t_py = best_of(5, lambda: model.run(**opts))
    t_cli = best_of(5, lambda: quiet([ZORVEK, "run", PREDATOR, "--end", "400"]))
    print(f"predator_prey to 400: Python run {t_py:.4f} s, zorvek run {t_cli:.4f} s")
    ok &= figure("Python run / zorvek run", t_py / t_cli, 1.5, True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
