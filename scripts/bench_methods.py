"""The integration methods, whole processes:
1. `zorvek run --method dopri5` of predator and prey (2,000,000 steps, recording every
   time unit) against the same Dormand-Prince written by hand in plain double C++
   (bench/native_dopri5_predator_prey.cpp, -O2), interleaved; both must take the
   same steps and end in the same state to 1e-6 relative.
2. Accuracy against time: each method at several error limits on the shipped
   examples and Robertson's kinetics; the error is the largest relative difference
   of the recorded states at the end time from a reference run (dopri5 at 1e-13, or
   bdf at 1e-12 for Robertson), the time the run's own (--stats seconds: the
   integration without start-up and output), the fastest of three.
   Writes a table (CSV) and a picture (SVG, drawn here: no plotting package).
Usage: bench_methods.py ZORVEK NATIVE SOURCE_DIR OUT_DIR. Exit status 1 when the
dopri5 figure misses its bar."""

import csv
import math
import os
import statistics
import subprocess
import sys
import tempfile
import time

ZORVEK, NATIVE, SOURCE, OUT = sys.argv[1:5]
EXAMPLES = os.path.join(SOURCE, "examples")
BAR = 1.5

# Model, the recorded columns that are states (the others are functions and
# substitutions, whose recorded values follow each method's own rule), reference
# method and tolerance, methods measured.
MODELS = [
    ("predator_prey", 2, "dopri5", "1e-13", ["england", "rk4", "dopri5", "bdf", "auto"]),
    ("sir_intervention", 3, "dopri5", "1e-13", ["england", "rk4", "dopri5", "bdf", "auto"]),
    ("oscillator", 2, "dopri5", "1e-13", ["england", "rk4", "dopri5", "bdf", "auto"]),
    # England's method and dopri5 take minutes on this stiff model: left out.
    ("robertson", 3, "bdf", "1e-12", ["bdf", "auto"]),
]
LIMITS = ["1e-3", "1e-5", "1e-7", "1e-9"]
# The fixed-step method runs at these steps instead of error limits.
STEPS = ["0.1", "0.01", "0.001"]
COLOURS = {"england": "#1f77b4", "rk4": "#7f7f7f", "dopri5": "#d62728", "bdf": "#2ca02c",
           "auto": "#9467bd"}


def timed(args):
    t0 = time.perf_counter()
    done = subprocess.run(args, capture_output=True, text=True)
    return time.perf_counter() - t0, done


def last_row(text):
    return [float(v) for v in text.strip().splitlines()[-1].split(",")]


def native_figure(tmp):
    native_csv, engine_csv = os.path.join(tmp, "n.csv"), os.path.join(tmp, "z.csv")
    end, record, rtol, atol = "200000", "1", "1e-3", "1e-6"
    native_cmd = [NATIVE, end, record, rtol, atol, native_csv]
    engine_cmd = [ZORVEK, "run", os.path.join(EXAMPLES, "predator_prey.MOD"), "--method",
                  "dopri5", "--end", end, "--record", record, "--error-limit", rtol,
                  "--abs-tol", atol, "--no-range-check", "--stats", "--out", engine_csv]
    native_t, engine_t = [], []
    for _ in range(5):
        t, native = timed(native_cmd)
        native_t.append(t)
        t, engine = timed(engine_cmd)
        engine_t.append(t)
    native_steps = int(native.stdout.split()[1])
    engine_steps = next(int(l.split()[1]) for l in engine.stderr.splitlines()
                        if l.startswith("steps:"))
    with open(native_csv) as f:
        a = last_row(f.read())
    with open(engine_csv) as f:
        b = last_row(f.read())
    worst = max(abs(x - y) / abs(x) for x, y in zip(a[1:3], b[1:3]))
    n, e = statistics.median(native_t), statistics.median(engine_t)
    ratio = e / n
    ok = ratio <= BAR and native_steps == engine_steps and worst <= 1e-6
    print(f"zorvek run --method dopri5 / plain native C++ Dormand-Prince: zorvek {e * 1e3:.0f} ms, "
          f"native {n * 1e3:.0f} ms, steps {engine_steps} / {native_steps}, final state apart "
          f"{worst:.1e}: {ratio:.2f} (bar <= {BAR}) {'ok' if ok else 'MISSED'}")
    return ok


def run(model, method, extra):
    args = [ZORVEK, "run", os.path.join(EXAMPLES, model + ".MOD"), "--method", method,
            "--min-step", "1e-12", "--stats"] + extra
    best, done = None, None
    for _ in range(3):
        _, done = timed(args)
        if done.returncode != 0:
            return None, None
        t = next(float(l.split()[1]) for l in done.stderr.splitlines()
                 if l.startswith("seconds:"))
        best = t if best is None else min(best, t)
    return best, last_row(done.stdout)


def accuracy_table():
    rows = []
    for model, states, ref_method, ref_tol, methods in MODELS:
        _, ref = run(model, ref_method, ["--error-limit", ref_tol, "--abs-tol", "1e-20"])
        for method in methods:
            settings = STEPS if method == "rk4" else LIMITS
            for s in settings:
                extra = (["--step", s] if method == "rk4"
                         else ["--error-limit", s, "--abs-tol", str(float(s) * 1e-6)])
                if method == "england":
                    extra = ["--error-limit", s]
                seconds, end = run(model, method, extra)
                if end is None:
                    continue
                pairs = zip(end[1:1 + states], ref[1:1 + states])
                err = max(abs(x - r) / (abs(r) + 1e-12) for x, r in pairs)
                rows.append((model, method, s, seconds, err))
                print(f"{model:17s} {method:8s} {s:6s} {seconds * 1e3:8.1f} ms  error {err:.1e}")
    return rows


def svg(rows, path):
    """Log-log panels, one per model: error (x) against seconds (y), a line per method."""
    models = [m[0] for m in MODELS]
    w, h, pad = 420, 300, 50
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{2 * w}" height="{2 * h + 30}" '
           f'font-family="sans-serif" font-size="11">', '<rect width="100%" height="100%" fill="white"/>']
    for k, model in enumerate(models):
        ox, oy = (k % 2) * w, (k // 2) * h
        pts = [r for r in rows if r[0] == model]
        if not pts:
            continue
        ex = [math.log10(max(r[4], 1e-16)) for r in pts]
        ty = [math.log10(r[3]) for r in pts]
        x0, x1 = math.floor(min(ex)), math.ceil(max(ex))
        y0, y1 = math.floor(min(ty) * 2) / 2, math.ceil(max(ty) * 2) / 2
        x1, y1 = max(x1, x0 + 1), max(y1, y0 + 0.5)
        px = lambda v: ox + pad + (v - x0) / (x1 - x0) * (w - 1.5 * pad)
        py = lambda v: oy + h - pad + -(v - y0) / (y1 - y0) * (h - 1.6 * pad)
        out.append(f'<text x="{ox + w / 2}" y="{oy + 16}" text-anchor="middle" '
                   f'font-weight="bold">{model}</text>')
        out.append(f'<rect x="{px(x0)}" y="{py(y1)}" width="{px(x1) - px(x0)}" '
                   f'height="{py(y0) - py(y1)}" fill="none" stroke="black"/>')
        for e in range(x0, x1 + 1):
            out.append(f'<text x="{px(e)}" y="{py(y0) + 14}" text-anchor="middle">1e{e}</text>')
        for i in range(int(y0 * 2), int(y1 * 2) + 1):
            v = i / 2
            out.append(f'<text x="{px(x0) - 4}" y="{py(v) + 4}" text-anchor="end">'
                       f'{10 ** v * 1e3:.3g}</text>')
        out.append(f'<text x="{ox + w / 2}" y="{py(y0) + 28}" text-anchor="middle">'
                   f'relative error at the end</text>')
        out.append(f'<text x="{ox + 12}" y="{oy + h / 2}" transform="rotate(-90 {ox + 12} '
                   f'{oy + h / 2})" text-anchor="middle">ms (the run)</text>')
        for method, colour in COLOURS.items():
            line = [(px(math.log10(max(r[4], 1e-16))), py(math.log10(r[3])))
                    for r in pts if r[1] == method]
            if not line:
                continue
            out.append(f'<polyline fill="none" stroke="{colour}" stroke-width="1.5" points="'
                       + " ".join(f"{x:.1f},{y:.1f}" for x, y in line) + '"/>')
            out += [f'<circle cx="{x:.1f}" cy="{y:.1f}" r="3" fill="{colour}"/>' for x, y in line]
    for i, (method, colour) in enumerate(COLOURS.items()):
        out.append(f'<rect x="{60 + i * 110}" y="{2 * h + 12}" width="12" height="12" '
                   f'fill="{colour}"/><text x="{76 + i * 110}" y="{2 * h + 22}">{method}</text>')
    out.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        ok = native_figure(tmp)
    rows = accuracy_table()
    table = os.path.join(OUT, "method_accuracy.csv")
    with open(table, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["model", "method", "error_limit_or_step", "seconds", "relative_error"])
        w.writerows(rows)
    picture = os.path.join(OUT, "method_accuracy.svg")
    svg(rows, picture)
    print(f"accuracy against time: {table}, {picture}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
