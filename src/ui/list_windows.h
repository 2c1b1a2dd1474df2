// The list windows of the frame: equations, start values, conditions, value
// changes, equation changes (one text line per entry, a highlighted line under
// the mouse, a double-click that opens the editing at the entry) and the result
// window, which draws the results table. Each keeps its placement, state and
// scroll position in the model's WINTAB, so a model file reopens it as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/model_types.h"
#include "platform/platform.h"

namespace zv::ui {

class TMAIN;

// Kind of list window; the window of kind c keeps its placement in WINTAB[c + 1].
enum CHILDTYPE : std::uint8_t {
  CHFUNC = 0,
  CHSTART = 1,
  CHCOND = 2,
  CHVAL = 3,
  CHDGL = 4,
  CHRES = 5
};
inline constexpr int NOFCHILDREN = 6;

// Lines of a list window are this many pixels apart; it is also the vertical
// scroll unit, so painted lines, the line under the mouse and the scroll range
// agree whatever the font's height.
inline constexpr int LINEPITCH = 16;

// The system colours the list windows draw with.
inline constexpr platform::Rgb kWindowColour{255, 255, 255};
inline constexpr platform::Rgb kWindowTextColour{0, 0, 0};
inline constexpr platform::Rgb kHighlightColour{0, 0, 128};

// Title of the window of kind c in the language.
std::string_view child_title(CHILDTYPE c, LANGUAGETYPE language);

class TCHILD : public platform::DocumentClient {
 public:
  // TCHILD.INIT in two steps: the object knows its frame and kind ...
  TCHILD(TMAIN& frame, CHILDTYPE CHTYPE);
  // ... and shows a window titled `title` with WREC's placement, state and
  // scroll position; false when the window system could not make it.
  bool INIT(std::string_view title, const WINDESCRTYPE& WREC);

  // The window, or NO_WINDOW while it is not shown.
  platform::WindowId window() const { return window_; }
  bool shown() const { return window_ != platform::NO_WINDOW; }

  // ---- platform::DocumentClient ----
  void paint(platform::Canvas& canvas) override { PAINT(canvas); }
  bool can_close() override { return CANCLOSE(); }
  void resized(int width, int height) override { WMSIZE(width, height); }
  void mouse_down(int /*x*/, int y) override { WMLBUTTONDOWN(y); }
  void mouse_move(int x, int y, bool held) override;
  void double_click(int /*x*/, int y) override { ACTONCLICK(y); }
  void message(std::uint16_t msg, std::uintptr_t wparam, std::intptr_t lparam) override;

  // Draws the lines of the model (or the results table) and sets the scroll ranges.
  void PAINT(platform::Canvas& canvas);
  // Stores the placement into WINTAB, marks the window closed and tells the frame.
  bool CANCLOSE();
  // Follows a new client size: state in WINTAB, whole lines and columns shown.
  void WMSIZE(int w, int h);
  // Highlights the line under the mouse; y in document pixels.
  void WMLBUTTONDOWN(int y) { HILITELINE(y); }
  // Hands the clicked line to the frame with "InformChief"; y in document pixels.
  void ACTONCLICK(int y);

  // Text of line IDX as this window shows it; empty below the last entry.
  std::string WHICHSTRING(int IDX) const;
  // Line under document pixel row y.
  int LINEIDX(int y) const;
  // Moves the highlight to the line under y (document pixels) when it changed.
  void HILITELINE(int y);
  // The content size in pixels; the window is not resized (no visible effect).
  void OPTIMIZE();
  // Stores placement, scroll position and (when iconised) the state into WINTAB.
  void RECTIFY();
  // Brings the results table in step with a size change and redraws it.
  void RESULTWINDOW();

  // ---- The window's fields ----
  std::int16_t LINES = 0;    // whole lines in the client area
  std::int16_t COL = 0;      // character columns in the client area, plus 1
  std::int16_t XFILL = 0;    // characters of the longest line shown
  std::int16_t YFILL = 0;    // lines shown
  CHILDTYPE WHOAMI;          // kind of this window
  std::int16_t OLDBLUE = 0;  // the highlighted line
  std::int16_t CWIDTH = 8;
  std::int16_t CHEIGHT = 16;  // the fixed font's height, measured at the first paint
  std::int16_t CLEFTORG = 8;
  int OPTWIDTH = 0, OPTHEIGHT = 0;  // what OPTIMIZE computed last

 private:
  WINDESCRTYPE& entry() const;
  void paint_lines(platform::Canvas& canvas);
  void set_ranges(int unit_x, int unit_y, int range_x, int range_y);
  // Document pixel row y as a row of the client area.
  int client_y(int y) const;

  TMAIN& frame_;
  platform::WindowId window_ = platform::NO_WINDOW;
  bool font_measured_ = false;
  int ranges_[4] = {-1, -1, -1, -1};  // the scroller last set, to set it only on change
};

}  // namespace zv::ui
