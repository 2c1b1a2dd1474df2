// A benchmark model file loaded into a session of its own and run as the Start
// command runs it, without a window; the native form of the same model gets its
// start values, parameters and options from that session.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "charts/chart_store.h"
#include "files/model_file.h"
#include "files/readable_model.h"
#include "model/model_builder.h"
#include "model/stack_reader.h"
#include "native_models.h"
#include "session/zvdata.h"
#include "simulation/driver.h"
#include "simulation/equation_groups.h"

namespace zv::bench {

// A host with no user that counts the steps of a run (the driver pumps once per step).
class StepCounter : public Host {
 public:
  void pump_messages() override { ++steps; }
  long steps = 0;
};

class EngineModel {
 public:
  // Loads FILE; ok() tells whether it loaded without any code.
  explicit EngineModel(const std::string& file) {
    zv_->HOST = &counter_;
    if (!begin_model_build(*zv_, false)) return;
    zv_->GERROR = ERROK;
    if (is_readable_model_name(file)) {
      std::string bytes;
      FaultPlace place;
      std::vector<ReadableFault> faults;
      int more = 0;
      if (read_model_bytes(file, bytes, place) != ERROK) return;
      load_readable_bytes(*zv_, bytes, faults, more);
    } else {
      LOADMODEL(*zv_, file);
    }
    if (zv_->GERROR != ERROK) return;
    accept_built_model(*zv_);
    zv_->DPTR = nullptr;
    loaded_ = true;
  }

  bool ok() const { return loaded_; }
  ZVDATA& zv() { return *zv_; }

  // One run with the plain (false) or range-checked (true) integrator, with the
  // classic rules or not: start values of functions and substitutions, then
  // MODSIMUL. Returns its code.
  MSGCODE run(bool range_check, bool classic = false) {
    ZVDATA& zv = *zv_;
    zv.GRCHECK = range_check;
    zv.GCLASSIC = classic;
    zv.GCLASSICEND = classic;
    zv.GMOD = &zv.ACTMOD;
    zv.SIMMODE = RUNNING;
    RESETFUNCVALUES(zv.ACTMOD);
    RESETSUBST(zv.ACTMOD);
    counter_.steps = 0;
    MSGCODE code = CALCENDOGEN(zv);
    if (code == ERROK) code = MODSIMUL(zv);
    zv.SIMMODE = INACTIVE;
    return code;
  }
  // Steps of the last run.
  long steps() const { return counter_.steps; }
  // The charts of the runs so far go.
  void clear_charts() { DELALLCHARTS(zv_->CHARTS); }

  // The start value of the variable NAME (0.0 when the model has no such variable).
  double start_value(std::string_view name) const {
    std::int16_t idx = -1;
    return LOOKVAR(zv_->ACTMOD, name, idx) ? zv_->ACTMOD.SVECTOR[idx] : 0.0;
  }
  // The value of NAME in the running state after a run.
  double final_value(std::string_view name) const {
    std::int16_t idx = -1;
    return LOOKVAR(zv_->ACTMOD, name, idx) ? zv_->ACTMOD.MYVEC[idx] : 0.0;
  }

  // The model's options as the native run takes them.
  native::Options options() const {
    const SIMDESCRTYPE& s = zv_->SDESCR;
    return {s.TSTART.DIG,  s.TEND.DIG, s.TSTEP.DIG,   s.MINSTEP.DIG,
            s.MAXSTEP.DIG, s.STEP.DIG, s.ERRRANGE.DIG};
  }

  // The native form M of the model, with this model's start values and parameters.
  template <class M>
  M native_model() const {
    M m;
    m.load(
        [](const void* self, std::string_view name) {
          return static_cast<const EngineModel*>(self)->start_value(name);
        },
        this);
    return m;
  }

 private:
  std::unique_ptr<ZVDATA> zv_ = std::make_unique<ZVDATA>();
  StepCounter counter_;
  bool loaded_ = false;
};

}  // namespace zv::bench
