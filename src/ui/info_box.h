// The information box "LOGO": the program's title. A double-click on its
// background flips a hidden switch and writes the compiled-stack dump.
#pragma once

#include "platform/platform.h"
#include "session/zvdata.h"

namespace zv::ui {

// The template "LOGO".
platform::DialogTemplate logo_template();

// The dialog procedure of "LOGO"; always ends with 0.
class INFOBOX : public platform::DialogProcedure {
 public:
  INFOBOX(ZVDATA& zv, platform::Platform& platform) : zv_(zv), platform_(platform) {}
  void initialise(platform::DialogHandle& dlg) override { (void)dlg; }
  void command(platform::DialogHandle& dlg, int id, platform::Notification what) override;
  void background_double_click(platform::DialogHandle& dlg) override;
  bool yep() const { return YEP; }

 private:
  ZVDATA& zv_;
  platform::Platform& platform_;
  bool YEP = false;
};

// Shows the information box; always false.
bool DOINFO(ZVDATA& zv, platform::Platform& platform);

}  // namespace zv::ui
