#include "commands/run_commands.h"

#include <algorithm>
#include <cmath>

#include "charts/chart_store.h"
#include "model/model_builder.h"
#include "session/display_strings.h"
#include "simulation/driver.h"
#include "simulation/equation_groups.h"

namespace zv {
namespace {

// The model's own equations again, undoing equation changes of a run.
void restore_equations(MODDESCR& m) {
  std::copy(std::begin(m.CSPSHADOW), std::end(m.CSPSHADOW), std::begin(m.CSPTAB));
}

// Fresh start values of functions and substitutions; the error code or 0.
MSGCODE start_values(ZVDATA& zv) {
  RESETFUNCVALUES(*zv.GMOD);
  RESETSUBST(*zv.GMOD);
  return CALCENDOGEN(zv);
}

// Clears what the previous run left for its caller to read: its error code would
// stop every evaluation of the next run, its special statement would decide about a
// run that never read it.
void forget_last_run(ZVDATA& zv) {
  zv.GERROR = ERROK;
  zv.MATHERR = ERROK;
  zv.GSPECIAL = NOTHING;
}

bool limit_reached(const RunLimits& limits, RunReport& report) {
  if (limits.max_runs <= 0 || report.runs < limits.max_runs) return false;
  report.limit_reached = true;
  return true;
}

// The extra text naming what an error concerns.
DGLSTYPE error_place(const ZVDATA& zv) {
  DGLSTYPE p;
  if (zv.GERROR == ERRINVREDEF) {
    p = ", ";
    p += zv.GRESNAME.view();
  } else if (zv.GERROR >= 60 && zv.GERROR < 80) {
    p = zv.LANGUAGE == GERMAN ? ", w\xe4hrend der Berechnung von " : ", while calculating ";
    p += zv.GRESNAME.view();
    p += " !";
  }
  return p;
}

void finish_report(ZVDATA& zv, RunReport& r) {
  DGLSTYPE d = "\r\r";
  d += zv.LANGUAGE == GERMAN ? "Dauer : " : "Duration : ";
  d += BUILDTIMESTR(static_cast<std::int32_t>(r.millis)).view();
  if (r.err != ERROK) {
    if (zv.GERROR == ERROK) zv.GERROR = r.err;
    r.code = zv.GERROR;
    r.level = SEVERE;
    r.addinfo = error_place(zv);
    r.addinfo += d.view();
    zv.GERROR = ERROK;
    return;
  }
  r.code = MESSIMEND;
  r.level = INFO;
  if (zv.SIMMODE == USERSTOP) {
    r.addinfo = zv.LANGUAGE == GERMAN ? " durch Unterbrechung" : ", user interrupt";
  }
  r.addinfo += d.view();
}

}  // namespace

MSGCODE SIMULATEMODEL(ZVDATA& zv, const RunLimits& limits, RunReport& report) {
  MSGCODE err = ERROK;
  bool again = false;
  do {
    again = false;
    if (limit_reached(limits, report)) break;
    forget_last_run(zv);
    // A start value that cannot be computed ends the command instead of running
    // from values that were never set.
    err = start_values(zv);
    if (err != ERROK) break;
    err = MODSIMUL(zv);
    ++report.runs;
    restore_equations(*zv.GMOD);
    if (zv.SIMMODE == USERSTOP) break;
    if (zv.GSPECIAL == REPEATNOCHART) DELLASTCHARTS(zv.CHARTS);
    again = zv.GSPECIAL == REPEATCHART || zv.GSPECIAL == REPEATNOCHART;
    zv.SIMMODE = RUNNING;
  } while (again);
  return err;
}

bool loop_takes(const LOOPDESCR& L, bool CLASSIC, double& ACT) {
  if (!CLASSIC && std::fabs(ACT - L.LEND.DIG) <= std::fabs(L.LSTEP.DIG) * 1e-6) {
    ACT = L.LEND.DIG;
    return true;
  }
  return ACT <= L.LEND.DIG;
}

RunReport run_start_command(ZVDATA& zv, const RunLimits& limits) {
  RunReport r;
  zv.SIMMODE = RUNNING;
  zv.GMOD = &zv.ACTMOD;
  restore_equations(zv.ACTMOD);
  zv.GERROR = ERROK;
  const std::uint32_t t0 = zv.HOST->tick_count();
  if (!zv.LDESCR.ON) {
    r.err = SIMULATEMODEL(zv, limits, r);
  } else {
    LOOPDESCR& loop = zv.LDESCR;
    loop.LACT = loop.LSTART;
    bool go_on = true;
    while (loop_takes(loop, zv.GCLASSICLOOP, loop.LACT.DIG) && zv.SIMMODE == RUNNING && go_on) {
      if (limit_reached(limits, r)) break;
      zv.ACTMOD.SVECTOR[loop.REF] = loop.LACT.DIG;
      r.err = SIMULATEMODEL(zv, limits, r);
      if (r.err != ERROK) {
        if (zv.GSPECIAL == SKIPNOCHART) {
          DELLASTCHARTS(zv.CHARTS);
        } else if (zv.GSPECIAL != SKIPCHART) {
          go_on = false;
        }
      }
      loop.LACT.DIG = loop.LACT.DIG + loop.LSTEP.DIG;
    }
  }
  r.millis = zv.HOST->tick_count() - t0;
  finish_report(zv, r);
  zv.SIMMODE = INACTIVE;
  return r;
}

}  // namespace zv
