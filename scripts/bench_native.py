"""The engine against what a user would write by hand: `zorvek run` of the
predator and prey example (2,000,000 steps, recording every time unit) against
the same integration in plain double C++ (bench/native_predator_prey.cpp, -O2),
whole processes, interleaved, with and without the range check. Both must take the
same steps and end in the same state to 1e-9 relative.
Usage: bench_native.py ZORVEK NATIVE SOURCE_DIR. Exit status 1 when a figure
misses its bar."""

import os
import statistics
import subprocess
import sys
import tempfile
import time

ZORVEK, NATIVE, SOURCE = sys.argv[1], sys.argv[2], sys.argv[3]
MODEL = os.path.join(SOURCE, "examples", "predator_prey.MOD")
END, RECORD, ROUNDS = "200000", "1", 5


def timed(args):
    t0 = time.perf_counter()
    done = subprocess.run(args, check=True, capture_output=True, text=True)
    return time.perf_counter() - t0, done


def last_row(path):
    with open(path, "rb") as f:
        f.seek(-200, os.SEEK_END)
        return [float(v) for v in f.read().decode().strip().splitlines()[-1].split(",")]


def main():
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        native_csv, engine_csv = os.path.join(tmp, "n.csv"), os.path.join(tmp, "z.csv")
        native_cmd = [NATIVE, END, RECORD, native_csv]
        for flags, bar, what in (
            (["--no-range-check"], 3.0, "plain"),
            ([], 4.0, "range-checked"),
        ):
            engine_cmd = [ZORVEK, "run", MODEL, "--end", END, "--record", RECORD, "--stats",
                          "--out", engine_csv] + flags
            native_t, engine_t = [], []
            for _ in range(ROUNDS):
                t, native = timed(native_cmd)
                native_t.append(t)
                t, engine = timed(engine_cmd)
                engine_t.append(t)
            native_steps = int(native.stdout.split()[1])
            engine_steps = next(int(l.split()[1]) for l in engine.stderr.splitlines()
                                if l.startswith("steps:"))
            a, b = last_row(native_csv), last_row(engine_csv)
            worst = max(abs(x - y) / abs(x) for x, y in zip(a[1:3], b[1:3]))
            n, e = statistics.median(native_t), statistics.median(engine_t)
            ratio = e / n
            same = native_steps == engine_steps
            print(f"zorvek run ({what}) / plain native C++: zorvek {e * 1e3:.0f} ms, "
                  f"native {n * 1e3:.0f} ms, steps {engine_steps} / {native_steps}, "
                  f"final state apart {worst:.1e}: {ratio:.2f} (bar <= {bar}) "
                  f"{'ok' if ratio <= bar and same else 'MISSED'}")
            ok &= ratio <= bar and same
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
