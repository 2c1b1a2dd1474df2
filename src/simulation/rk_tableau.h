// Explicit Runge-Kutta methods as data: the Butcher tableau of each, with the
// weights of its error estimate and of its dense output where it has them. The
// steppers of explicit_rk.cpp run any of them.
#pragma once

namespace zv {

inline constexpr int kMaxStages = 7;

struct RKTableau {
  int stages = 0;
  int order = 0;                          // of the solution carried on
  double c[kMaxStages] = {};              // stage times, as fractions of the step
  double a[kMaxStages][kMaxStages] = {};  // stage s reads stages 0..s-1
  double b[kMaxStages] = {};              // weights of the new state
  double e[kMaxStages] = {};              // weights of the error estimate (b - b̂)
  bool embedded = false;                  // e holds an error estimate
  bool fsal = false;                      // the last stage is f at the new state
  // Dense output in Hairer's form: the weights of the fifth interpolation term.
  double d[kMaxStages] = {};
  bool dense = false;
};

// Euler's method: one stage, first order.
inline constexpr RKTableau kEulerTableau = {1,  1,     {0.0}, {{0.0}}, {1.0},
                                            {}, false, false, {},      false};

// The classical fourth-order method of Kutta.
inline constexpr RKTableau kRK4Tableau = {4,
                                          4,
                                          {0.0, 0.5, 0.5, 1.0},
                                          {{0.0}, {0.5}, {0.0, 0.5}, {0.0, 0.0, 1.0}},
                                          {1.0 / 6.0, 1.0 / 3.0, 1.0 / 3.0, 1.0 / 6.0},
                                          {},
                                          false,
                                          false,
                                          {},
                                          false};

// Dormand and Prince's 5(4) pair: fifth order carried on, the fourth-order
// solution for the error, the seventh stage reused as the next step's first.
inline constexpr RKTableau kDopri5Tableau = {
    7,
    5,
    {0.0, 1.0 / 5.0, 3.0 / 10.0, 4.0 / 5.0, 8.0 / 9.0, 1.0, 1.0},
    {{0.0},
     {1.0 / 5.0},
     {3.0 / 40.0, 9.0 / 40.0},
     {44.0 / 45.0, -56.0 / 15.0, 32.0 / 9.0},
     {19372.0 / 6561.0, -25360.0 / 2187.0, 64448.0 / 6561.0, -212.0 / 729.0},
     {9017.0 / 3168.0, -355.0 / 33.0, 46732.0 / 5247.0, 49.0 / 176.0, -5103.0 / 18656.0},
     {35.0 / 384.0, 0.0, 500.0 / 1113.0, 125.0 / 192.0, -2187.0 / 6784.0, 11.0 / 84.0}},
    {35.0 / 384.0, 0.0, 500.0 / 1113.0, 125.0 / 192.0, -2187.0 / 6784.0, 11.0 / 84.0, 0.0},
    {71.0 / 57600.0, 0.0, -71.0 / 16695.0, 71.0 / 1920.0, -17253.0 / 339200.0, 22.0 / 525.0,
     -1.0 / 40.0},
    true,
    true,
    {-12715105075.0 / 11282082432.0, 0.0, 87487479700.0 / 32700410799.0,
     -10690763975.0 / 1880347072.0, 701980252875.0 / 199316789632.0, -1453857185.0 / 822651844.0,
     69997945.0 / 29380423.0},
    true};

}  // namespace zv
