#!/usr/bin/env python3
"""Reference values of the stiff models the method tests check (Robertson's kinetics
and Van der Pol's oscillator with mu = 1000), made with SciPy's Radau IIA at tight
tolerances, independently of CVODE. Prints C++ initialiser rows:
{t, y1, y2, y3}. Usage: /usr/bin/python3 scripts/stiff_reference.py"""
import numpy as np
from scipy.integrate import solve_ivp


def robertson(t, y):
    a = -0.04 * y[0] + 1e4 * y[1] * y[2]
    c = 3e7 * y[1] * y[1]
    return [a, -a - c, c]


def van_der_pol(t, y, mu=1000.0):
    return [y[1], mu * (1.0 - y[0] * y[0]) * y[1] - y[0]]


def rows(name, f, t_end, y0, times, rtol, atol):
    s = solve_ivp(f, (0.0, t_end), y0, method="Radau", t_eval=times, rtol=rtol, atol=atol)
    assert s.success, s.message
    print(f"// {name}: SciPy {__import__('scipy').__version__} Radau, rtol={rtol}, atol={atol}")
    for k, t in enumerate(s.t):
        print("{" + ", ".join(f"{v:.17g}" for v in [t, *s.y[:, k]]) + "},")


rows("Robertson", robertson, 1e5, [1.0, 0.0, 0.0], np.linspace(0.0, 1e5, 11), 1e-12, 1e-20)
rows("Van der Pol mu=1000", van_der_pol, 3000.0, [2.0, 0.0], np.linspace(0.0, 3000.0, 7), 1e-12, 1e-12)
