// Equations as a user types them, one per line of the input: compiled with
// PROCUFUNC through the model builder, sorted and checked. A model that builds is
// accepted and started for a short run, so that whatever the equations compute
// (overflow, division by zero, cycles) ends the run with a code and nothing else.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "charts/chart_store.h"
#include "commands/run_commands.h"
#include "fuzz_support.h"

namespace zv::fuzzing {
namespace {

// Options of a short run: at most a few dozen steps, recorded twice.
void short_run_options(SIMDESCRTYPE& sd) {
  INITSIMDESCR(sd);
  sd.TEND.DIG = 1.0;
  sd.TSTEP.DIG = 0.5;
  sd.MINSTEP.DIG = 0.05;
  sd.MAXSTEP.DIG = 0.25;
  sd.STEP.DIG = 0.25;
  sd.ERRRANGE.DIG = 0.01;
}

// Codes a run of a compiled model may end with: none, arithmetic, a cycle.
bool run_code(MSGCODE c) {
  return c == ERROK || (c >= MATDIVBYZERO && c <= MATSTEPHANGUP) || c == ERRINVREDEF;
}

// Every chart of the one run holds the same number of values.
void check_charts(const ChartStore& cs, int recorded) {
  ZV_FUZZ_CHECK(cs.GCHARTS == recorded, "one chart per recorded variable");
  const TABTYPE* first = cs.TABANKER;
  for (const TABTYPE* t = first; t; t = t->NEXT)
    ZV_FUZZ_CHECK(chart_length(*t) == chart_length(*first) && chart_length(*t) >= 1,
                  "charts of one run in step");
}

// Runs the accepted model once with every equation variable recorded.
void run_model(ZVDATA& zv, unsigned switches) {
  MODDESCR& m = zv.ACTMOD;
  probe_vector(m.SVECTOR);
  for (int i = 0; i < m.equation_count(); ++i) m.VDESCR[i].REC = true;
  short_run_options(zv.SDESCR);
  zv.GRCHECK = (switches & 1) != 0;
  zv.GRELATIV = (switches & 2) != 0;
  const RunReport r = run_start_command(zv, RunLimits{2});
  ZV_FUZZ_CHECK(run_code(r.err), "run ends with its code");
  ZV_FUZZ_CHECK(zv.SIMMODE == INACTIVE && zv.GERROR == ERROK, "run state after the run");
  for (int i = 0; i <= MAXDGL; ++i) ZV_FUZZ_CHECK(m.CSPTAB[i] == m.CSPSHADOW[i], "own equations");
  check_charts(zv.CHARTS, r.runs == 0 ? 0 : m.equation_count());
  DELALLCHARTS(zv.CHARTS);
}

void build_and_run(ZVDATA& zv, std::string_view text) {
  ZV_FUZZ_CHECK(begin_model_build(zv, false), "model record");
  int i = 0;
  for (std::string_view line : lines_of(text)) {
    if (i > MAXDGL) break;
    zv.DPTR->DGLTAB[i++] = line;
  }
  const BuildOutcome out = build_model(zv, *zv.DPTR);
  if (out.code != ERROK) {
    ZV_FUZZ_CHECK(out.equation >= 0 || out.code == CSTINVDXREF, "failing equation named");
    for (const CSTABTYPE* p : zv.DPTR->CSPTAB) ZV_FUZZ_CHECK(!p, "failed build keeps nothing");
    discard_built_model(zv);
    ZV_FUZZ_CHECK(zv.HEAP.live() == 0, "records left behind");
    return;
  }
  check_model(*zv.DPTR, "built model");
  accept_built_model(zv);
  for (int v = 0; v < zv.ACTMOD.NOFVAR; ++v) zv.ACTMOD.VDESCR[v].VDEFINED = true;
  run_model(zv, static_cast<unsigned>(text.size()));
  release_model(zv.HEAP, zv.ACTMOD);
  ZV_FUZZ_CHECK(zv.HEAP.live() == 0, "records left behind");
}

}  // namespace
}  // namespace zv::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto zv = std::make_unique<zv::ZVDATA>();
  zv::fuzzing::build_and_run(*zv, zv::fuzzing::as_text(data, size));
  return 0;
}
