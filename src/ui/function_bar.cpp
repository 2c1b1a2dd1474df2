/*
 * Draws and runs the floating function bar. kToolButtons holds each button's pixel ranges, names,
 * message and run condition, and kGlyphs draws its picture in the same order. A press stores its x
 * in XPRESSED and inverts the square under it. The release undoes that look and broadcasts the
 * button's message only when press and release fall in one button's release range, the pointer is
 * within the squares' height and the simulation state allows it. TMAIN::SHOWTOOL opens and closes
 * the bar, and UISTATE::GTOOLWIN holds its window while it is open.
 */
#include "ui/function_bar.h"

#include "ui/command_ids.h"
#include "ui/main_frame.h"
#include "ui/menu_state.h"

namespace zv::ui {
namespace {

// The template "FUNCTIONS": at 60, 106, 133 by 16 dialog units of the 8-by-16
// system font (4 units a character across, 8 down).
constexpr int kBarX = 60 * 8 / 4, kBarY = 106 * 16 / 8;
// In pixels the bar sits at (120, 212) and is 266 by 32: for example 133 units * 8 / 4 = 266
// across and 16 * 16 / 8 = 32 down, just room for the 30-pixel squares drawn from y = 2.
constexpr int kBarW = 133 * 8 / 4, kBarH = 16 * 16 / 8;
constexpr int kSquare = 30;  // a button's square, at y = 2

constexpr platform::Rgb kFace{192, 192, 192};
constexpr platform::Rgb kLight{255, 255, 255};
constexpr platform::Rgb kShadow{128, 128, 128};
constexpr platform::Rgb kInk{0, 0, 0};
constexpr platform::Rgb kGreen{0, 128, 0};
constexpr platform::Rgb kRed{192, 0, 0};

// A raised square with its top-left corner at (x, y).
void raised_square(platform::Canvas& c, int x, int y) {
  // The shadow-coloured outline and face fill come first, then light lines over the left and top
  // edges, which make the square look raised.
  c.set_pen(kShadow, 1);
  c.set_brush(kFace);
  c.rectangle(x, y, x + kSquare, y + kSquare);
  c.set_pen(kLight, 1);
  c.move_to(x + 1, y + kSquare - 2);
  c.line_to(x + 1, y + 1);
  c.line_to(x + kSquare - 2, y + 1);
}

void start_glyph(platform::Canvas& c, int x, int y) {
  c.set_pen(kGreen, 2);
  c.move_to(x + 10, y + 7);
  c.line_to(x + 22, y + 15);
  c.line_to(x + 10, y + 23);
  c.line_to(x + 10, y + 7);
}

void stop_glyph(platform::Canvas& c, int x, int y) {
  c.set_pen(kRed, 1);
  c.set_brush(kRed);
  c.rectangle(x + 9, y + 9, x + 21, y + 21);
}

void interrupt_glyph(platform::Canvas& c, int x, int y) {
  c.set_pen(kInk, 1);
  c.set_brush(kInk);
  c.rectangle(x + 9, y + 8, x + 13, y + 22);
  c.rectangle(x + 17, y + 8, x + 21, y + 22);
}

void copy_glyph(platform::Canvas& c, int x, int y) {
  c.set_pen(kInk, 1);
  c.set_brush(kLight);
  c.rectangle(x + 6, y + 6, x + 18, y + 20);
  c.rectangle(x + 12, y + 11, x + 24, y + 25);
}

void load_glyph(platform::Canvas& c, int x, int y) {
  c.set_pen(kInk, 1);
  c.set_brush({255, 224, 96});
  c.rectangle(x + 5, y + 11, x + 25, y + 24);
  c.move_to(x + 5, y + 11);
  c.line_to(x + 9, y + 7);
  c.line_to(x + 14, y + 7);
  c.line_to(x + 16, y + 11);
}

void save_glyph(platform::Canvas& c, int x, int y) {
  c.set_pen(kInk, 1);
  c.set_brush({0, 0, 160});
  c.rectangle(x + 6, y + 6, x + 24, y + 24);
  c.set_brush(kLight);
  c.rectangle(x + 9, y + 6, x + 21, y + 13);
}

void check_glyph(platform::Canvas& c, int x, int y) {
  c.set_pen(kGreen, 3);
  c.move_to(x + 7, y + 15);
  c.line_to(x + 12, y + 21);
  c.line_to(x + 23, y + 8);
}

void help_glyph(platform::Canvas& c, int x, int y) {
  c.set_font({});
  c.set_text_colour({0, 0, 160});
  c.set_background_colour(kFace);
  c.text_out(x + 11, y + 7, "?");
}

using Glyph = void (*)(platform::Canvas&, int, int);
// Indexed by button number, so the order must match kToolButtons: entry b draws the picture of
// button b.
constexpr Glyph kGlyphs[NOFBUTTONS] = {start_glyph, stop_glyph, interrupt_glyph, copy_glyph,
                                       load_glyph,  save_glyph, check_glyph,     help_glyph};

}  // namespace

// Each button's X is press_lo + 1, so its square covers X..X+30. The ranges leave gaps between
// buttons (31, 62, 93..97, and so on) that belong to no button. The Save button's release range
// stops at 193 while its press range runs to 196.
const std::array<ToolButton, NOFBUTTONS> kToolButtons = {{
    {1, 30, 1, 30, 2, "Simulation Starten", "Start Simulation", &UISTATE::WM_START,
     ButtonWhen::NO_RUN},
    {32, 61, 32, 61, 33, "Simulation Stoppen", "Stop Simulation", &UISTATE::WM_QUICKSTOP,
     ButtonWhen::RUN},
    {63, 92, 63, 92, 64, "Simulationseingriff", "Simulation Interrupt", &UISTATE::WM_VALCHANGE,
     ButtonWhen::RUN},
    {98, 127, 98, 127, 99, "Kopiere letzte Simulation", "Copy Last Simulation",
     &UISTATE::WM_COPYSIM, ButtonWhen::NO_RUN_WITH_CHART},
    {133, 162, 133, 162, 134, "Modell Laden", "Load Model", &UISTATE::WM_MODOPEN,
     ButtonWhen::NO_RUN},
    {164, 196, 164, 193, 165, "Model Speichern", "Save Model", &UISTATE::WM_MODSAVE,
     ButtonWhen::NO_RUN},
    {199, 228, 199, 228, 200,
     "Konsistenz \xdc"
     "berpr\xfc"
     "fen",
     "Consistency", &UISTATE::WM_CHECK, ButtonWhen::NO_RUN},
    {234, 263, 234, 263, 235, "Hilfe", "Help", &UISTATE::WM_HELP, ButtonWhen::NO_RUN},
}};

// The press ranges do not overlap, so the first match is the only one. x = 40 gives 1 (Stop); x =
// 95 falls in a gap and gives -1.
int press_button(int x) {
  for (int b = 0; b < NOFBUTTONS; ++b)
    if (kToolButtons[b].press_lo <= x && x <= kToolButtons[b].press_hi) return b;
  return -1;
}

int release_button(int x) {
  for (int b = 0; b < NOFBUTTONS; ++b)
    if (kToolButtons[b].release_lo <= x && x <= kToolButtons[b].release_hi) return b;
  return -1;
}

void draw_quick_picture(platform::Canvas& canvas) {
  canvas.set_pen(kFace, 1);
  canvas.set_brush(kFace);
  // Clears the whole client area to the face colour, so squares that were inverted before come
  // back plain.
  canvas.rectangle(0, 0, kBarW, kBarH);
  for (int b = 0; b < NOFBUTTONS; ++b) {
    raised_square(canvas, kToolButtons[b].X, 2);
    kGlyphs[b](canvas, kToolButtons[b].X, 2);
  }
}

TTOOLDLG::TTOOLDLG(TMAIN& frame) : frame_(frame) {}

bool TTOOLDLG::INIT() {
  // Every show starts unpressed, also when an old TTOOLDLG object is reused by SHOWTOOL.
  NOWACTIV = false;
  XPRESSED = -1;
  inverted_.fill(false);
  const platform::ToolWindowDesc desc{std::string(idle_caption()), kBarX, kBarY, kBarW, kBarH};
  window_ = frame_.platform().open_tool_window(desc, *this);
  // Stored even when opening failed, so GTOOLWIN is then NO_WINDOW.
  frame_.ui().GTOOLWIN = window_;
  return window_ != platform::NO_WINDOW;
}

std::string_view TTOOLDLG::idle_caption() const {
  return frame_.zv().LANGUAGE == GERMAN ? "Funktionen" : "Functions";
}

bool TTOOLDLG::CANCLOSE() {
  platform::Platform& p = frame_.platform();
  UISTATE& ui = frame_.ui();
  // Tells the frame first, then forgets the window in both places. Returning true always lets the
  // close go ahead.
  p.send_message(p.frame_window(), ui.WM_FUNCCLOSE, 0, 0);
  ui.GTOOLVISIBLE = false;
  ui.GTOOLWIN = platform::NO_WINDOW;
  window_ = platform::NO_WINDOW;
  return true;
}

void TTOOLDLG::PAINT(platform::Canvas& canvas) {
  draw_quick_picture(canvas);
  for (int b = 0; b < NOFBUTTONS; ++b) {
    const int x = kToolButtons[b].X;
    // Draws the plain picture first, then inverts the flagged squares, so a repaint keeps the
    // pressed look.
    if (inverted_[b]) canvas.invert_rect(x, 2, x + kSquare, 2 + kSquare);
  }
  frame_.ui().GTOOLWIN = window_;
}

void TTOOLDLG::INVERTBUTTON(int x) {
  // NOWACTIV flips even when x lies in a gap and nothing is inverted.
  NOWACTIV = !NOWACTIV;
  const int b = press_button(x);
  if (b < 0) return;
  inverted_[b] = !inverted_[b];
  platform::Platform& p = frame_.platform();
  // The new look shows on the next repaint. The caption then shows the button's name in the
  // current language, or the idle caption once the look is off.
  p.invalidate(window_);
  const ToolButton& button = kToolButtons[b];
  const bool german = frame_.zv().LANGUAGE == GERMAN;
  p.set_title(window_, NOWACTIV ? (german ? button.german : button.english) : idle_caption());
}

void TTOOLDLG::WMLBUTTONDOWN(int x) {
  // While a modal box is up the press is refused and XPRESSED stays unchanged, so the release that
  // follows sends nothing.
  if (frame_.zv().GMODAL) {
    frame_.platform().beep();
    return;
  }
  XPRESSED = x;
  if (0 <= x && x <= 1000) INVERTBUTTON(x);
}

bool TTOOLDLG::may_send(const ToolButton& button) const {
  const ZVDATA& zv = frame_.zv();
  const bool running = zv.SIMMODE == RUNNING;
  switch (button.when) {
    case ButtonWhen::NO_RUN:
      return !running;
    case ButtonWhen::RUN:
      return running;
    case ButtonWhen::NO_RUN_WITH_CHART:
      // Copy needs at least one chart; the final false covers values outside the enum.
      return !running && zv.CHARTS.GCHARTS > 0;
  }
  return false;
}

void TTOOLDLG::WMLBUTTONUP(int x, int y) {
  // Only a press this bar took is undone; a release without one (the second of
  // a double-click, or after a press refused under a modal box) just ends the look.
  if (0 <= XPRESSED && XPRESSED <= 1000)
    INVERTBUTTON(XPRESSED);
  else
    NOWACTIV = false;
  // The release is matched with release_button(P), not press_button. A press at x = 195 (Save's
  // press range) maps to no release button, so nothing is sent.
  const int P = XPRESSED;
  XPRESSED = -1;
  platform::Platform& p = frame_.platform();
  const int b = release_button(x);
  // Releasing over Start while a run is going leaves out the WM_ACTIVATE sent to the frame below.
  const bool start_in_run = b == 0 && frame_.zv().SIMMODE == RUNNING;
  if (1 <= y && y <= 32 && b >= 0 && release_button(P) == b && may_send(kToolButtons[b]))
    p.broadcast_message(frame_.ui().*kToolButtons[b].message, 0, 0);
  if (!start_in_run) p.send_message(p.frame_window(), platform::WM_ACTIVATE, 1, 0);
}

void TTOOLDLG::WMLBUTTONDBLCLK() { NOWACTIV = !NOWACTIV; }

void TTOOLDLG::activated(bool active) {
  platform::Platform& p = frame_.platform();
  if (!active) {
    // The caption keeps its active colour while the frame has the focus.
    p.set_caption_active(window_, true);
    return;
  }
  // Under a modal box the caption is also kept active, and WM_BEBLUE is still sent to the frame.
  if (frame_.zv().GMODAL) activated(false);
  p.send_message(p.frame_window(), frame_.ui().WM_BEBLUE, 0, 0);
}

void TTOOLDLG::message(std::uint16_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
  (void)wparam, (void)lparam;
  if (msg == frame_.ui().WM_BEBLUE) frame_.platform().set_caption_active(window_, true);
}

void TMAIN::SHOWTOOL() {
  if (ui_.GTOOLVISIBLE) {
    // Closing through the window system also runs CANCLOSE, which clears GTOOLWIN and
    // GTOOLVISIBLE.
    if (ui_.GTOOLWIN != platform::NO_WINDOW) platform_.close_window(ui_.GTOOLWIN);
    ITEMMARK(platform_, false, W_TOOL);
    ui_.GTOOLVISIBLE = false;
    return;
  }
  // The TTOOLDLG object is made only once and reused on each later show.
  if (!children_.TOOLDLG) children_.TOOLDLG = std::make_unique<TTOOLDLG>(*this);
  // If the window cannot be made, the menu item stays unchecked and the bar counts as hidden.
  if (!children_.TOOLDLG->INIT()) return;
  ITEMMARK(platform_, true, W_TOOL);
  ui_.GTOOLVISIBLE = true;
}

}  // namespace zv::ui
