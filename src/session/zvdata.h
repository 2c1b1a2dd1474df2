// ZVDATA: the shared state of one Zorvek session. main() makes one, every test
// makes its own; nothing else in the program holds mutable state of its own.
// Subsystems add their globals here as members (grouped by the part that owns them).
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>

#include "base/heap.h"
#include "base/host.h"
#include "base/message_codes.h"
#include "base/model_types.h"
#include "charts/chart_export.h"
#include "charts/chart_store.h"
#include "session/results_table.h"

namespace zv {

// What the last run did: accepted steps, repeated attempts, derivative
// evaluations, the smallest and largest step taken, steps forced to the minimal
// step, and the wall time.
struct RunStats {
  std::uint64_t steps = 0;
  std::uint64_t rejected = 0;
  std::uint64_t evaluations = 0;
  double min_step = 0.0;  // 0 while no step was taken
  double max_step = 0.0;
  std::uint64_t min_step_hits = 0;
  double seconds = 0.0;
  // Steps held at the minimal step: the stretch going on and the longest one, each
  // with the time it began, and the time of the first such step.
  std::uint64_t min_step_stretch = 0, min_step_longest = 0;
  double min_step_stretch_from = 0.0, min_step_longest_from = 0.0, min_step_first = 0.0;
  std::uint8_t method = 0;  // the line of the method table the run used
  // The stiff method (bdf, and auto once it changed to it): its Jacobians and Newton
  // iterations, and the time auto changed to it (stiff_switch).
  std::uint64_t jacobian_evaluations = 0, newton_iterations = 0;
  bool stiff_switch = false;
  double stiff_from = 0.0;
};

struct ZVDATA {
  // ---- The program around the core ----
  Host* HOST = &silent_host();

  // ---- Models ----
  Heap HEAP;                   // every model record and chart block comes from here
  MODDESCR ACTMOD;             // the active model: shown, saved and simulated
  MODDESCRPTR DPTR = nullptr;  // the model being built, edited or loaded
  MODDESCRPTR GMOD = &ACTMOD;  // the model lookups and evaluation work on
  SIMDESCRTYPE SDESCR;         // simulation options
  LOOPDESCR LDESCR;            // the parameter loop
  FILENAMETYPE MODELNAME;      // file of the active model

  // ---- Errors ----
  MSGCODE GERROR = ERROK;   // last error of any operation
  MSGCODE MATHERR = ERROK;  // arithmetic error of the current evaluation or run
  STR32 GRESNAME;           // "[" name "]" of the item the last error concerns
  std::int16_t GDGL = 0;    // index of that equation or variable
  STR255 ERRSTR;            // code text of the message shown last

  // ---- Session switches ----
  LANGUAGETYPE LANGUAGE = ENGLISH;
  bool NEWMODFLG = false;
  std::int16_t MAGICIDX = 0;
  PCONDTYPE PCOND = PUNDEFINED;
  bool GNOSIMUL = false;
  bool WITHPOLITICS = false;
  bool GMODAL = false;

  // ---- Run state ----
  SIMMODETYPE SIMMODE = INACTIVE;
  SPECIALSTATEMENT GSPECIAL = NOTHING;
  POLREPORTTYPE GPOLREPORT;
  long double SYSDT = 0.0L;    // "dtime"
  long double SYSAT = 0.0L;    // "acttime"
  long double SYSSTEP = 0.0L;  // "sysSTEP"
  bool GISSTARTVAL = false;
  bool GRCHECK = true;
  bool GRELATIV = true;
  // Classic integration: functions and substitutions held at their start-of-step
  // values through all stages, as older results were made (read for every step).
  bool GCLASSIC = false;
  // Classic end of a run: the last step may end past the end time and a grid point
  // there is recorded, as older results were made.
  bool GCLASSICEND = false;
  // Classic end of a parameter loop: the loop ends where the sum of its steps passes
  // the end value, even by a rounding error (0.1 + 0.1 past 1.2), as older results
  // were made.
  bool GCLASSICLOOP = false;
  // Stage programs run as machine code made for the run; off, the interpreter runs
  // them alone (the same values, only slower), to compare the two.
  bool GMACHINECODE = true;
  RunStats GSTATS;  // figures of the last run (or of the current one while it goes on)

  // ---- Classic rules of random states, the recording grid and difference equations ----
  // Each keeps a rule older results were made with (off: the sound rule).
  // A state or difference variable with a random start value is drawn anew at every
  // step wherever a formula reads it, while its own chart keeps the start draw.
  bool GCLASSICRANDOM = false;
  // The recording grid found again from the time after every step, so that a rounding
  // error can lose a grid point or the end time.
  bool GCLASSICGRID = false;
  // Difference equations read the state at the start of the step that reaches a grid
  // point, and the time the last derivative evaluation left.
  bool GCLASSICDIFF = false;

  // ---- Integration method of the runs ----
  std::uint8_t GMETHOD = 0;  // line of the method table (0: England's method, the default)
  double GABSTOL = 1e-6;     // absolute tolerance of the methods that take one

  // ---- Constants fixed at start-up ----
  double LNMAX = std::log(1e300);  // largest exponent of e allowed in powers
  double GOPT = std::sqrt(720.0);  // scales the sum of uniform draws to unit variance

  // ---- Random values ----
  // Uniform source of the random generators: seeded from the clock at start, and
  // settable with seed_random() so that a run can be reproduced.
  std::mt19937_64 RANDGEN{
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count())};

  // ---- Working tables of the condition and policy dialogs ----
  CONDTABTYPE GCONDS = {};
  VSTATETABTYPE GVSTATES = {};
  EQSTATETABTYPE GEQSTATES = {};

  // ---- Charts and the results table ----
  ChartStore CHARTS{HEAP};      // every chart; TABANKER, GCHARTS, GTPARRAY, GLASTSIM, read cursor
  ChartExportOptions CHARTOPT;  // GVAR, GCOMMA, GDELIMCOMMA, GVALDELIM, CHARTIOMODE
  PDESCRTYPE PD;                // the results table the result window draws
  std::uintptr_t GRESWIN = 0;   // handle of the result window; 0 while there is none
  bool GCLEARALL = false;       // CLEARRESULTBOX blanks the header row too

  // ---- Recent model files (read from and written to "ZV.CFG") ----
  FILENAMETYPE OLDMOD[MAXOLD + 1];  // index 0 is the most recent
  std::int16_t GOLDMOD = -1;        // index of the last entry in use; -1 when empty
  STR255 XGPATH;  // start folder, where "ZV.CFG" is written back; empty: not saved

  // ---- Texts ----
  STR10 VERSIONSTR = "1.6";
  MODARRAYTYPE MODARRAY;
  DGLSTYPE S;  // scratch text for building messages

  // ---- Room of the model being built ----
  // Variables a build may create: MAXVAR, or MODFILE_MAXVAR while a .MOD file is read.
  std::int16_t BUILDMAXVAR = MAXVAR;

  ZVDATA() = default;
  ~ZVDATA();  // releases every record the session still holds
  ZVDATA(const ZVDATA&) = delete;
  ZVDATA& operator=(const ZVDATA&) = delete;
};

}  // namespace zv
