// The Simulation menu: options, Start with its report, Halt, Change Value, and
// the two switches Range Check and Error Relative.
#include <functional>
#include <utility>

#include "commands/model_commands.h"
#include "commands/run_commands.h"
#include "model/model_builder.h"
#include "session/messages.h"
#include "simulation/equation_groups.h"
#include "simulation/methods.h"
#include "simulation/min_step_watch.h"
#include "ui/command_ids.h"
#include "ui/main_frame.h"
#include "ui/menu_state.h"
#include "ui/run_host.h"
#include "ui/simulation_dialogs.h"

namespace zv::ui {
namespace {

// Installs a host for the length of a scope and puts the former one back.
class HostSwap {
 public:
  HostSwap(ZVDATA& zv, Host& host) : zv_(zv), former_(zv.HOST) { zv.HOST = &host; }
  ~HostSwap() { zv_.HOST = former_; }
  HostSwap(const HostSwap&) = delete;
  HostSwap& operator=(const HostSwap&) = delete;

 private:
  ZVDATA& zv_;
  Host* former_;
};

// The end-of-run message; when the step was held at its minimum, the warning that
// zorvek run writes follows on a line of its own.
void show_run_end(ZVDATA& zv, const RunReport& report) {
  const std::string warning = min_step_warning(zv.GSTATS, zv.LANGUAGE);
  if (warning.empty()) {
    DOMESSAGE(zv, report.code, report.addinfo.view(), report.level);
    return;
  }
  // The line is composed as DOMESSAGE composes it; the warning is too long to share its 255.
  std::string text(
      compose_message_line(zv, report.code, report.addinfo.view(), report.level).view());
  text += '\r';
  text += warning;
  zv.GMODAL = true;
  zv.HOST->message_box("Zorvek", text, report.level);
  zv.GMODAL = false;
}

}  // namespace

void TMAIN::SSIMOPT() {
  if (!begin_model_build(zv_, true)) {
    DOMESSAGE(zv_, zv_.GERROR, "", SEVERE);
    zv_.GERROR = ERROK;
    return;
  }
  while (true) {
    if (!DOSIMOPTIONS(zv_, platform_)) {
      discard_built_model(zv_);
      break;
    }
    ITEMMARK(platform_, zv_.GRCHECK, RU_RANGE);
    ITEMMARK(platform_, zv_.GRELATIV, RU_RELATIV);
    RESETFUNCVALUES(*zv_.GMOD);
    RESETSUBST(*zv_.GMOD);
    if (CALCENDOGEN(zv_) != ERROK) {
      DOMESSAGE(zv_, zv_.GERROR, start_value_failure_text(zv_).view(), SEVERE);
      zv_.GERROR = ERROK;
      continue;  // the dialog again, on the same record
    }
    accept_built_model(zv_);
    break;
  }
  UPDATECHILDREN();
}

void TMAIN::SSIMGO() {
  menu_for_run_start(ui_, platform_, zv_);
  zv_.SIMMODE = RUNNING;
  ui_.GCURSOR = platform::CursorShape::HOURGLASS;
  platform_.set_cursor(ui_.GCURSOR);
  // GRESWIN is kept by the result window itself while it is open.
  RunReport report;
  {
    RunHost host(platform_, [this] { DOSIMABORT(); });
    HostSwap swap(zv_, host);
    report = run_start_command(zv_, RunLimits{});
  }
  UPDATECHARTS(ui_, platform_, zv_);
  ui_.GCURSOR = platform::CursorShape::ARROW;
  platform_.set_cursor(ui_.GCURSOR);
  platform_.beep();
  show_run_end(zv_, report);
  zv_.GERROR = ERROK;
  menu_for_run_end(ui_, platform_, zv_);
  zv_.SIMMODE = INACTIVE;
}

void TMAIN::RRANGE() {
  zv_.GRCHECK = !zv_.GRCHECK;
  ITEMMARK(platform_, zv_.GRCHECK, RU_RANGE);
}

void TMAIN::RNORM() {
  zv_.GRELATIV = !zv_.GRELATIV;
  ITEMMARK(platform_, zv_.GRELATIV, RU_RELATIV);
}

void TMAIN::RCLASSIC() {
  // A session switch like the two above: it is not saved with the model.
  zv_.GCLASSIC = !zv_.GCLASSIC;
  // The older rules that change a run's numbers go with it, so that an earlier result
  // can be repeated; the end of a run is not one of them here.
  zv_.GCLASSICRANDOM = zv_.GCLASSICGRID = zv_.GCLASSICDIFF = zv_.GCLASSIC;
  ITEMMARK(platform_, zv_.GCLASSIC, RU_CLASSIC);
}

void TMAIN::SMETHOD(int LINE) {
  // The menu is grayed during a run; a run keeps the method it started with.
  if (zv_.SIMMODE == RUNNING || LINE < 0 || LINE >= static_cast<int>(methods().size())) return;
  zv_.GMETHOD = static_cast<std::uint8_t>(LINE);
  MARKMETHOD(platform_, zv_);
}

void TMAIN::RCHANGE() {
  if (zv_.SIMMODE == RUNNING) DOSIMABORT();
}

void TMAIN::RSTOP() {
  zv_.SIMMODE = USERSTOP;
  direct_switch(platform_, RU_STOP, false);
}

void TMAIN::DOSIMABORT() { run_interrupt_dialog(zv_, platform_); }

}  // namespace zv::ui
