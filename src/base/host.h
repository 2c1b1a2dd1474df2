// What the core needs from the program around it (windows, or plain code in the
// batch front end and tests). The core reaches the user only through this.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/model_types.h"

namespace zv {

struct ZVDATA;

class Host {
 public:
  virtual ~Host() = default;

  // Shows a modal message box titled `title` with one OK button; the icon follows
  // `level` (stop icon for SEVERE, information icon for INFO). Returns true when
  // the box was shown and closed.
  virtual bool message_box(std::string_view title, std::string_view line, ERRLEVELTYPE level) {
    (void)title, (void)line, (void)level;
    return true;
  }
  // The standard beep.
  virtual void beep() {}
  // Lets pending user input (Halt, repaints) act between simulation steps.
  virtual void pump_messages() {}
  // Milliseconds since some fixed moment; only differences are used.
  virtual std::uint32_t tick_count() { return 0; }
  // The results table has new rows to show.
  virtual void redraw_results() {}
  // Whether rows given to the results table now would be drawn now; rows that come
  // while they would not are held by the run and given together later.
  virtual bool results_due() { return true; }
  // The interrupt dialog of a running simulation, opened by a "$BREAK" policy: it
  // may set zv.SIMMODE to USERSTOP and edit the state held in zv.GMOD->MYVEC.
  virtual void interrupt_run(ZVDATA& zv) { (void)zv; }
};

// A host with no user: messages are dropped and time does not pass.
inline Host& silent_host() {
  static Host host;  // stateless, so sharing it cannot leak state between sessions
  return host;
}

}  // namespace zv
