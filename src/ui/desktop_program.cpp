#include "ui/desktop_program.h"

#include "files/configuration.h"
#include "ui/main_frame.h"
#include "ui/recent_models.h"
#include "ui/startup_picture.h"

namespace zv::ui {

int run_desktop_program(ZVDATA& zv, platform::Platform& platform, const DesktopOptions& options) {
  zv.HOST = &platform;
  zv.LANGUAGE = ENGLISH;
  if (options.startup_picture) show_startup_picture(platform, options.files.curve);
  zv.VERSIONSTR = "1.6";
  TMAIN frame(zv, platform, options.files.help_index);
  // INITALL reads the recent-model list itself, so it is not read twice here.
  INITALL(zv, [&frame] { init_window_state(frame.ui()); });
  // Read in the start folder, the recent names keep their meaning when it changes.
  make_recent_names_absolute(zv);
  int status = 0;
  if (zv.GERROR == ERROK) {
    if (frame.SETUPWINDOW()) {
      platform.close_splash();
      if (!options.model.empty()) frame.open_model(options.model);
      status = platform.run_message_loop();
    } else {
      status = 1;
    }
  }
  platform.close_splash();
  zv.HOST = &silent_host();
  return status;
}

}  // namespace zv::ui
