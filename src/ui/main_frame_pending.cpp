// Handlers of TMAIN whose work arrives with the list windows, the function bar,
// the dialogs and the model, simulation, policy and chart commands. Each is bound
// in the command table already and does nothing yet; each is marked PENDING.
#include "ui/main_frame.h"

namespace zv::ui {



}  // namespace zv::ui
