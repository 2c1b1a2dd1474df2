// The function bar: a small floating window with eight picture buttons for the
// most used commands. The buttons are no controls: one picture, and mouse
// positions mapped to buttons by fixed pixel ranges. Releasing the mouse over the
// pressed button broadcasts the button's registered message, which the frame
// turns into the command.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "ui/ui_state.h"

namespace zv::ui {

class TMAIN;

// When a button may send its message.
enum class ButtonWhen : std::uint8_t { NO_RUN, RUN, NO_RUN_WITH_CHART };

struct ToolButton {
  int press_lo, press_hi;      // client x range that presses the button
  int release_lo, release_hi;  // client x range that releases it
  int X;                       // left edge of its 30-by-30 square at y = 2
  std::string_view german, english;
  std::uint16_t UISTATE::*message;  // number of its registered message
  ButtonWhen when;
};

inline constexpr int NOFBUTTONS = 8;
extern const std::array<ToolButton, NOFBUTTONS> kToolButtons;

// Index of the button whose press range holds x, or -1.
int press_button(int x);
// Index of the button whose release range holds x, or -1.
int release_button(int x);

// The picture "Quick": the eight buttons, each in its square (drawn anew here).
void draw_quick_picture(platform::Canvas& canvas);

class TTOOLDLG : public platform::DocumentClient {
 public:
  explicit TTOOLDLG(TMAIN& frame);
  // TTOOLDLG.INIT: shows the bar as the template "FUNCTIONS" places it, nothing
  // pressed; false when the window system could not make it.
  bool INIT();
  platform::WindowId window() const { return window_; }

  // ---- platform::DocumentClient ----
  void paint(platform::Canvas& canvas) override { PAINT(canvas); }
  bool can_close() override { return CANCLOSE(); }
  void mouse_down(int x, int /*y*/) override { WMLBUTTONDOWN(x); }
  void mouse_up(int x, int y) override { WMLBUTTONUP(x, y); }
  void double_click(int /*x*/, int /*y*/) override { WMLBUTTONDBLCLK(); }
  void activated(bool active) override;
  void message(std::uint16_t msg, std::uintptr_t wparam, std::intptr_t lparam) override;

  // Tells the frame the bar is going (its menu item loses the check mark).
  bool CANCLOSE();
  // The picture, with the pressed square inverted.
  void PAINT(platform::Canvas& canvas);
  // Toggles the pressed look of the button under x and its name in the caption.
  void INVERTBUTTON(int x);
  // Presses the button under x; only a beep while a modal box is up.
  void WMLBUTTONDOWN(int x);
  // Releases the pressed button and, over the same button, sends its message.
  void WMLBUTTONUP(int x, int y);
  // The second press of a double-click: keeps the look in step, sends nothing.
  void WMLBUTTONDBLCLK();

  // Whether button b's square is drawn inverted.
  bool inverted(int b) const { return inverted_[static_cast<std::size_t>(b)]; }

  int XPRESSED = -1;      // x of the pending press, -1 when none
  bool NOWACTIV = false;  // the pressed look and the button's name are showing

 private:
  bool may_send(const ToolButton& button) const;
  std::string_view idle_caption() const;

  TMAIN& frame_;
  platform::WindowId window_ = platform::NO_WINDOW;
  std::array<bool, NOFBUTTONS> inverted_{};
};

}  // namespace zv::ui
