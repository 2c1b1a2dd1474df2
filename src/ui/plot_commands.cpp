// Chart -> Plot: the plot windows of the frame.
#include "ui/main_frame.h"

namespace zv::ui {

void TMAIN::CCHPLOT() { plots_.PLOT(); }

}  // namespace zv::ui
