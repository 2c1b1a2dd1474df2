#include "ui/list_windows.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/numbers.h"
#include "session/display_strings.h"
#include "ui/command_ids.h"
#include "ui/main_frame.h"
#include "ui/result_window.h"

namespace zv::ui {
namespace {

constexpr std::string_view kTitles[NOFCHILDREN][2] = {
    {"Gleichungen & Funktionen", "Equations & Functions"},
    {"Startwerte & Parameter", "Startvalues & Parameters"},
    {"Systemzust\xe4nde", "System Conditions"},
    {"Wert\xe4nderungen", "Value Changes"},
    {"Gleichungs\xe4nderungen", "Equation Changes"},
    {"Resultate", "Results"},
};

// Units and start ranges of the result window's scroller: 32-pixel columns only.
constexpr int kResultUnitX = 32;
constexpr int kResultRangeX = 187;

using Line = std::pair<int, std::string>;

// The equation lines, each aligned at its "=".
std::vector<Line> equation_lines(const MODDESCR& m) {
  std::vector<Line> out;
  const int last = std::min<int>(LASTDGL(m), MAXDGL);
  for (int i = 0; i <= last; ++i) out.emplace_back(i, equation_layout(m.DGLTAB[i].view()));
  return out;
}

// One line per filled entry of a table, on the line of its slot.
template <typename Table, typename Build>
std::vector<Line> table_lines(const MODDESCR& m, const Table& table, Build build) {
  std::vector<Line> out;
  for (int i = 0; i < static_cast<int>(std::size(table)); ++i)
    if (table[i]) out.emplace_back(i, build(m, static_cast<std::int16_t>(i)));
  return out;
}

// Lines a table's entries span: its count, or further down when it has gaps.
std::int16_t lines_spanned(std::int16_t count, const std::vector<Line>& lines) {
  const int last = lines.empty() ? 0 : lines.back().first + 1;
  return static_cast<std::int16_t>(std::max<int>(count, last));
}

}  // namespace

std::string_view child_title(CHILDTYPE c, LANGUAGETYPE language) {
  return kTitles[c][language == GERMAN ? 0 : 1];
}

TCHILD::TCHILD(TMAIN& frame, CHILDTYPE CHTYPE) : WHOAMI(CHTYPE), frame_(frame) {}

WINDESCRTYPE& TCHILD::entry() const { return frame_.zv().ACTMOD.WINTAB[WHOAMI + 1]; }

bool TCHILD::INIT(std::string_view title, const WINDESCRTYPE& WREC) {
  platform::Platform& p = frame_.platform();
  OLDBLUE = 0;
  LINES = COL = XFILL = YFILL = 0;
  std::fill(std::begin(ranges_), std::end(ranges_), -1);
  // A window saved maximised comes back at its normal size; its state says so
  // until the first size change.
  platform::DocumentDesc desc{
      std::string(title),
      "xDelta",
      WREC.X,
      WREC.Y,
      WREC.W,
      WREC.H,
      WREC.WMODE == ISICON ? platform::ShowState::ICONIC : platform::ShowState::NORMAL};
  window_ = platform::NO_WINDOW;
  const platform::WindowId id = p.open_document(desc, *this);
  if (id == platform::NO_WINDOW) return false;
  window_ = id;
  if (WHOAMI == CHRES) {
    set_ranges(kResultUnitX, 0, 40, 0);
  } else {
    // Ranges wide enough for the stored position; the first paint sets the true ones.
    set_ranges(CWIDTH, LINEPITCH, std::max<int>(40, WREC.XSCROLL), std::max<int>(10, WREC.YSCROLL));
  }
  p.scroll_to(id, WREC.XSCROLL, WREC.YSCROLL);
  return true;
}

void TCHILD::set_ranges(int unit_x, int unit_y, int range_x, int range_y) {
  // Setting the scroller repaints; only a change may do that, or painting would loop.
  const int want[4] = {unit_x, unit_y, std::max(0, range_x), std::max(0, range_y)};
  if (std::equal(std::begin(want), std::end(want), std::begin(ranges_))) return;
  std::copy(std::begin(want), std::end(want), std::begin(ranges_));
  frame_.platform().set_scroller(window_, want[0], want[1], want[2], want[3]);
}

void TCHILD::PAINT(platform::Canvas& canvas) {
  if (!font_measured_) {
    CHEIGHT = static_cast<std::int16_t>(canvas.char_height());
    font_measured_ = true;
  }
  canvas.set_font({});
  canvas.set_background_colour(kWindowColour);
  canvas.set_text_colour(kWindowTextColour);
  if (WHOAMI == CHRES) {
    set_ranges(kResultUnitX, 0, kResultRangeX, 0);
    settle_result_rows(frame_.zv().PD, frame_.children().SIZECHANGED, XFILL, YFILL);
    draw_result_table(canvas, frame_.zv().PD);
    return;
  }
  paint_lines(canvas);
  const std::string blue = WHICHSTRING(OLDBLUE);
  if (!blue.empty()) {
    canvas.set_text_colour(kHighlightColour);
    canvas.text_out(CLEFTORG, LINEPITCH * OLDBLUE + 1, blue);
  }
  set_ranges(CWIDTH, LINEPITCH, XFILL - COL + 2, YFILL - LINES + 1);
}

void TCHILD::paint_lines(platform::Canvas& canvas) {
  const ZVDATA& zv = frame_.zv();
  const MODDESCR& m = zv.ACTMOD;
  std::vector<Line> lines;
  switch (WHOAMI) {
    case CHFUNC:
      lines = equation_lines(m);
      XFILL = LONGESTDGL(m);
      YFILL = LASTDGL(m);
      break;
    case CHSTART:
      for (int i = 0; i < std::min<int>(m.NOFVAR, MAXVAR + 1); ++i)
        lines.emplace_back(i, BUILDVARSTR(m, zv.LDESCR, static_cast<std::int16_t>(i)));
      XFILL = LONGESTVAR(m, zv.LDESCR);
      YFILL = m.NOFVAR;
      break;
    case CHCOND:
      lines = table_lines(m, m.CONDTAB, BUILDCONDSTR);
      XFILL = LONGESTCOND(m);
      YFILL = lines_spanned(HOWMUCHCONDS(m), lines);
      break;
    case CHVAL:
      lines = table_lines(m, m.VSTATETAB, BUILDVALSTR);
      XFILL = LONGESTVAL(m);
      YFILL = lines_spanned(HOWMUCHVAL(m), lines);
      break;
    case CHDGL:
      lines = table_lines(m, m.EQSTATETAB, BUILDDGLSTR);
      XFILL = LONGESTDGLCHANGE(m);
      YFILL = lines_spanned(HOWMUCHDGLCHANGE(m), lines);
      break;
    case CHRES:
      break;
  }
  for (const auto& [i, text] : lines) canvas.text_out(CLEFTORG, LINEPITCH * i + 1, text);
}

std::string TCHILD::WHICHSTRING(int IDX) const {
  const ZVDATA& zv = frame_.zv();
  const MODDESCR& m = zv.ACTMOD;
  const auto i = static_cast<std::int16_t>(IDX);
  if (IDX < 0) return {};
  switch (WHOAMI) {
    case CHFUNC:
      return IDX <= std::min<int>(LASTDGL(m), MAXDGL) ? equation_layout(m.DGLTAB[IDX].view())
                                                      : std::string();
    case CHSTART:
      return IDX < std::min<int>(m.NOFVAR, MAXVAR + 1) ? BUILDVARSTR(m, zv.LDESCR, i)
                                                       : std::string();
    // The line of a slot shows that slot's entry, also across gaps in the table.
    case CHCOND:
      return IDX <= MAXCOND ? BUILDCONDSTR(m, i) : std::string();
    case CHVAL:
      return IDX <= MAXVSTATE ? BUILDVALSTR(m, i) : std::string();
    case CHDGL:
      return IDX <= MAXEQSTATE ? BUILDDGLSTR(m, i) : std::string();
    case CHRES:
      break;
  }
  return {};
}

int TCHILD::LINEIDX(int y) const { return y < 0 ? -1 : y / LINEPITCH; }

int TCHILD::client_y(int y) const {
  return y - frame_.platform().scroll_position(window_).y * LINEPITCH;
}

void TCHILD::HILITELINE(int y) {
  // Above the window (the mouse held down and dragged out) or far below it: nothing.
  const int cy = client_y(y);
  if (cy < 0 || cy > 1000) return;
  const int NEW = LINEIDX(y);
  if (NEW == OLDBLUE) return;
  OLDBLUE = static_cast<std::int16_t>(NEW);
  frame_.platform().invalidate(window_);
}

void TCHILD::mouse_move(int x, int y, bool held) {
  (void)x;
  frame_.platform().set_cursor(frame_.ui().GCURSOR);
  if (held && client_y(y) != 0) HILITELINE(y);
}

void TCHILD::ACTONCLICK(int y) {
  if (WHOAMI == CHRES) return;
  ZVDATA& zv = frame_.zv();
  UISTATE& ui = frame_.ui();
  zv.MAGICIDX = static_cast<std::int16_t>(LINEIDX(y));
  ui.DISPATCHMODE = static_cast<DISPATCHTYPE>(WHOAMI);
  if (WHOAMI == CHFUNC) zv.NEWMODFLG = false;
  platform::Platform& p = frame_.platform();
  p.send_message(p.frame_window(), ui.WM_INFORMPOP, 0, 0);
}

void TCHILD::WMSIZE(int w, int h) {
  WINDESCRTYPE& e = entry();
  // During creation the window has no id yet; the opening command set the state.
  if (shown() && e.WMODE != ISCLOSE) {
    switch (frame_.platform().placement(window_).show) {
      case platform::ShowState::ICONIC:
        e.WMODE = ISICON;
        break;
      case platform::ShowState::MAXIMISED:
        e.WMODE = ISFULL;
        break;
      case platform::ShowState::NORMAL:
        e.WMODE = ISOPEN;
        break;
    }
  }
  // Unsigned 16-bit on purpose: an icon's size of nothing gives very many lines.
  LINES = static_cast<std::int16_t>(static_cast<std::uint16_t>(h - 1) / LINEPITCH);
  COL = static_cast<std::int16_t>(static_cast<std::uint16_t>(w) / CWIDTH + 1);
  if (WHOAMI == CHRES) {
    result_size_rule(frame_.zv().PD, frame_.children().SIZECHANGED, h);
    RESULTWINDOW();
  }
}

void TCHILD::RESULTWINDOW() {
  settle_result_rows(frame_.zv().PD, frame_.children().SIZECHANGED, XFILL, YFILL);
  if (shown()) frame_.platform().invalidate(window_);
}

void TCHILD::OPTIMIZE() {
  OPTWIDTH = XFILL * CWIDTH + 10;
  OPTHEIGHT = YFILL * CHEIGHT + 10;
}

void TCHILD::RECTIFY() {
  if (!shown()) return;
  platform::Platform& p = frame_.platform();
  const platform::Placement place = p.placement(window_);
  const platform::ScrollPosition scroll = p.scroll_position(window_);
  WINDESCRTYPE& e = entry();
  e.X = static_cast<std::int16_t>(place.x);
  e.Y = static_cast<std::int16_t>(place.y);
  e.W = static_cast<std::int16_t>(place.w);
  e.H = static_cast<std::int16_t>(place.h);
  e.XSCROLL = static_cast<std::int16_t>(scroll.x);
  e.YSCROLL = static_cast<std::int16_t>(scroll.y);
  if (place.show == platform::ShowState::ICONIC) e.WMODE = ISICON;
}

void TCHILD::message(std::uint16_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
  (void)wparam, (void)lparam;
  const UISTATE& ui = frame_.ui();
  if (msg == ui.WM_OPTIMIZE) {
    OPTIMIZE();
  } else if (msg == ui.WM_RECTIFY) {
    RECTIFY();
  } else if (msg == ui.WM_DRAWRESULTS && WHOAMI == CHRES) {
    // An iconised or closed window is brought up to date when it is shown again.
    const WINMODETYPE mode = entry().WMODE;
    if (mode == ISOPEN || mode == ISFULL) RESULTWINDOW();
  }
}

bool TCHILD::CANCLOSE() {
  platform::Platform& p = frame_.platform();
  ZVDATA& zv = frame_.zv();
  const platform::Placement place = p.placement(window_);
  WINDESCRTYPE& e = entry();
  e.X = static_cast<std::int16_t>(place.x);
  e.Y = static_cast<std::int16_t>(place.y);
  e.W = static_cast<std::int16_t>(place.w);
  e.H = static_cast<std::int16_t>(place.h);
  e.WMODE = ISCLOSE;
  // Only the equations window remembers where it was scrolled to.
  if (WHOAMI == CHFUNC) {
    const platform::ScrollPosition scroll = p.scroll_position(window_);
    e.XSCROLL = static_cast<std::int16_t>(scroll.x);
    e.YSCROLL = static_cast<std::int16_t>(scroll.y);
  }
  // New rows must not be sent to a window that is gone.
  if (WHOAMI == CHRES) zv.GRESWIN = 0;
  window_ = platform::NO_WINDOW;
  UISTATE& ui = frame_.ui();
  ui.GMIDX = static_cast<std::int16_t>(W_FUNC + WHOAMI);
  p.send_message(p.frame_window(), ui.WM_MENUACTIV, 0, 0);
  return true;
}

}  // namespace zv::ui
