#!/usr/bin/python3
"""Reference values for tests/simulation/hidden_start_test.cpp, from SciPy.

The models are tests/data/hidden/delays.zvm and seasonal.zvm, written here as the
plain equations the hidden states stand for. Prints C++ rows of (t, values...).
"""
import numpy as np
from scipy.integrate import solve_ivp

TOL = dict(rtol=1e-12, atol=1e-12, method="DOP853")


def delays():
    # u = 1 + sin t; y = smooth(u, 2); e = delay1(u, 0.5); d = delay3(u, 3)
    def f(t, s):
        y, e, a, b, d = s
        u = 1 + np.sin(t)
        k = 3 / 3.0
        return [(u - y) / 2, (u - e) / 0.5, (u - a) * k, (a - b) * k, (b - d) * k]

    t = np.arange(0, 10.0001, 0.5)
    sol = solve_ivp(f, (0, 10), [1, 1, 1, 1, 1], t_eval=t, **TOL)
    for i, ti in enumerate(t):
        y, e, a, b, d = sol.y[:, i]
        print(f"    {{{ti:.1f}, {y:.15g}, {e:.15g}, {d:.15g}}},")


def seasonal():
    xs = np.arange(12.0)
    ys = np.array([1.0, 1.3, 1.8, 2.4, 2.9, 3.1, 3.0, 2.6, 2.0, 1.4, 1.1, 0.9])

    def f(t, p):
        return [0.3 * np.interp(np.mod(t, 12), xs, ys) - 0.2 * p[0]]

    # Piece by piece between the table's corners, so that no step crosses one.
    p, out = [1.0], []
    for k in range(24):
        t = np.array([k, k + 0.5, k + 1.0])
        sol = solve_ivp(f, (k, k + 1), p, t_eval=t, **TOL)
        if k == 0:
            out.append((0.0, sol.y[0, 0]))
        out += [(t[1], sol.y[0, 1]), (t[2], sol.y[0, 2])]
        p = [sol.y[0, 2]]
    for t, v in out:
        print(f"    {{{t:.1f}, {v:.15g}}},")


if __name__ == "__main__":
    print("delays: t, y, e, d")
    delays()
    print("seasonal: t, p")
    seasonal()
