/*
 * Runs the chart store's dialogs. Each one is a DialogProcedure whose initialise fills the
 * controls and whose command answers clicks; its layout comes from a template built once, and a DO
 * function runs it modally. The copy and save dialogs list every chart in chain order and turn the
 * selected lines into GTPARRAY/GHOWMUCH through TSEEK. The save dialog also keeps a single format
 * choice in CHARTIOMODE, and the switch boxes of both change CHARTOPT at once. The info dialog
 * sets GCHARTPTR and opens the one-chart dialog, whose List button opens the value listing for a
 * typed range, so the three dialogs stack on each other.
 */
#include "ui/chart_dialogs.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "charts/chart_export.h"
#include "session/display_strings.h"
#include "session/messages.h"
#include "ui/dialog_runner.h"

namespace zv::ui {
namespace {

using platform::ControlKind;
using platform::DialogHandle;
using platform::DialogTemplate;
using platform::Notification;

// The platform's own cancel id, accepted by every dialog here beside its own Cancel button.
bool is_cancel(int id) { return id == platform::IDCANCEL; }

// Every chart's name in chain order, so that a line is the chart's TSEEK position.
int fill_chart_list(const ZVDATA& zv, DialogHandle& dlg) {
  // GI counts the lines added, so the return is the number of charts in the chain; an empty chain
  // (TABANKER null) adds nothing and gives 0.
  int GI = 0;
  for (TABPTRTYPE t = zv.CHARTS.TABANKER; t; t = t->NEXT, ++GI)
    dlg.list_add(CH_LIST, t->NAME.view());
  return GI;
}

// The selected charts in list order; false, with the message shown, when one
// cannot be found.
bool seek_selection(ZVDATA& zv, const std::vector<int>& lines, std::vector<TABPTRTYPE>& found) {
  // Lines are taken in the order list_selection gives them, and every one must be found; on the
  // first failure the entries already pushed stay in `found`, so callers use it only on true.
  for (int line : lines) {
    TABPTRTYPE t = nullptr;
    // MAXCHARTS bounds the line before it is narrowed to int16_t for TSEEK, and a line TSEEK
    // cannot resolve counts as a failure as well.
    if (line > MAXCHARTS || !TSEEK(zv.CHARTS, static_cast<std::int16_t>(line), t)) {
      DOMESSAGE(zv, ERRSEEKCHART, "", SEVERE);
      return false;
    }
    found.push_back(t);
  }
  return true;
}

// OK of the copy and save dialogs: the selection into GTPARRAY/GHOWMUCH.
void take_selection(ZVDATA& zv, DialogHandle& dlg) {
  // With nothing selected the message is shown and the dialog stays open, because dlg.end is not
  // reached and GHOWMUCH keeps its old value.
  const std::vector<int> lines = dlg.list_selection(CH_LIST);
  if (lines.empty()) {
    DOMESSAGE(zv, CHANOSELECTED, "", INFO);
    return;
  }
  std::vector<TABPTRTYPE> found;
  ChartStore& cs = zv.CHARTS;
  // A selection that cannot be found in full is handed on as none at all.
  cs.GHOWMUCH = 0;
  // GTPARRAY and GHOWMUCH are written only when every line was found; the charts go in the list's
  // order.
  if (seek_selection(zv, lines, found)) {
    for (std::size_t i = 0; i < found.size(); ++i) cs.GTPARRAY[i] = found[i];
    cs.GHOWMUCH = static_cast<std::int16_t>(found.size());
  }
  // The dialog ends with 0 even after a failed lookup, so the DO function still reports true; the
  // callers check GHOWMUCH > 0 before exporting or copying.
  dlg.end(0);
}

// The two (three) export switches, shared by the copy and save dialogs.
void show_switches(const ZVDATA& zv, DialogHandle& dlg, bool with_delim) {
  // The boxes show CHARTOPT as it stands. Only the save template has a CH_DELIMCOMMA box, so only
  // the save dialog passes with_delim.
  dlg.set_check(CH_COMMA, zv.CHARTOPT.GCOMMA);
  dlg.set_check(CH_VARNAMES, zv.CHARTOPT.GVAR);
  if (with_delim) dlg.set_check(CH_DELIMCOMMA, zv.CHARTOPT.GDELIMCOMMA);
}

// Toggles a switch at once; true when `id` was one.
bool toggle_switch(ZVDATA& zv, DialogHandle& dlg, int id) {
  // Each toggle writes CHARTOPT directly, so a switch changed in the dialog stays changed even
  // when the dialog is then cancelled.
  ChartExportOptions& o = zv.CHARTOPT;
  if (id == CH_COMMA) {
    o.GCOMMA = !o.GCOMMA;
    dlg.set_check(id, o.GCOMMA);
  } else if (id == CH_VARNAMES) {
    o.GVAR = !o.GVAR;
    dlg.set_check(id, o.GVAR);
  } else if (id == CH_DELIMCOMMA) {
    // The value-delimiter switch goes through set_delim_comma instead of flipping the field, and
    // the box then shows whatever GDELIMCOMMA has become.
    set_delim_comma(o, !o.GDELIMCOMMA);
    dlg.set_check(id, o.GDELIMCOMMA);
  } else {
    return false;
  }
  return true;
}

// Copy dialog: it ends with 0 after a taken selection and with 1 on cancel, so DOCLPCHARTS is true
// only for the first.
class ClpCharts final : public platform::DialogProcedure {
 public:
  explicit ClpCharts(ZVDATA& zv) : zv_(zv) {}
  void initialise(DialogHandle& dlg) override {
    dlg.set_caption(by_language(zv_, "Tabellen kopieren", "Copy Charts"));
    fill_chart_list(zv_, dlg);
    show_switches(zv_, dlg, false);
  }
  void command(DialogHandle& dlg, int id, Notification what) override {
    // Only clicks count. A click on a switch box is fully handled by toggle_switch, so the OK and
    // cancel tests below see only other ids.
    if (what != Notification::CLICKED || toggle_switch(zv_, dlg, id)) return;
    if (id == CLP_OK || id == platform::IDOK) take_selection(zv_, dlg);
    if (id == CLP_CANCEL || is_cancel(id)) dlg.end(1);
  }

 private:
  ZVDATA& zv_;
};

// The box of the save dialog that stands for a format's choice; -1 for none.
int format_box(CHIOMODETYPE mode) {
  switch (mode) {
    case CHEXCEL:
      return SAV_EXCEL;
    case CHTSP:
      return SAV_TSP;
    case CHASCII:
      return SAV_ASCII;
    case CHMDF:
      return SAV_MDF;
    default:
      return -1;
  }
}

// Save dialog: a selection, a format and three switches. It ends with 0 after OK and with 1 on
// cancel.
class SaveCharts final : public platform::DialogProcedure {
 public:
  explicit SaveCharts(ZVDATA& zv) : zv_(zv) {}
  void initialise(DialogHandle& dlg) override {
    dlg.set_caption(by_language(zv_, "Tabellen speichern", "Save Charts"));
    // The stored format is shown, or Excel when none is set. Mode is reset to CHUNDEF so that
    // UPDATESELECTORS sees a change and checks the box: with CHTSP stored, nothing is unchecked
    // (format_box(CHUNDEF) is -1), mode becomes CHTSP and SAV_TSP is checked.
    CHIOMODETYPE& mode = zv_.CHARTOPT.CHARTIOMODE;
    const CHIOMODETYPE format = mode == CHUNDEF ? CHEXCEL : mode;
    mode = CHUNDEF;
    UPDATESELECTORS(dlg, format);
    fill_chart_list(zv_, dlg);
    show_switches(zv_, dlg, true);
  }
  void command(DialogHandle& dlg, int id, Notification what) override {
    if (what != Notification::CLICKED || toggle_switch(zv_, dlg, id)) return;
    // A click on a format's box makes that format the choice; CHARTIOMODE is written at once, so
    // it stays set even if the dialog is cancelled afterwards.
    for (const ExportFormat& f : export_formats())
      if (f.mode != CHUNDEF && id == format_box(f.mode)) UPDATESELECTORS(dlg, f.mode);
    if (id == SAV_OK || id == platform::IDOK) take_selection(zv_, dlg);
    if (id == SAV_CANCEL || is_cancel(id)) dlg.end(1);
  }

 private:
  // The four format boxes act as one choice.
  void UPDATESELECTORS(DialogHandle& dlg, CHIOMODETYPE MODE) {
    CHIOMODETYPE& mode = zv_.CHARTOPT.CHARTIOMODE;
    if (MODE == mode) return;
    // format_box gives -1 for CHUNDEF and for modes without a box, so the first call has no box to
    // uncheck.
    if (format_box(mode) > 0) dlg.set_check(format_box(mode), false);
    mode = MODE;
    dlg.set_check(format_box(mode), true);
  }

  ZVDATA& zv_;
};

// Delete dialog: every button ends it with 0, so DODELETECHARTS is true on cancel too; CCHDEL
// refreshes the windows either way.
class DeleteCharts final : public platform::DialogProcedure {
 public:
  explicit DeleteCharts(ZVDATA& zv) : zv_(zv) {}
  void initialise(DialogHandle& dlg) override {
    dlg.set_caption(by_language(zv_, "Tabellen l\xf6schen", "Delete Charts"));
    fill_chart_list(zv_, dlg);
  }
  void command(DialogHandle& dlg, int id, Notification what) override {
    if (what != Notification::CLICKED) return;
    if (id == DEL_OK || id == platform::IDOK) {
      std::vector<TABPTRTYPE> found;
      // Nothing is deleted unless every selected line was found. An empty selection passes with a
      // count of 0, and the zero-filled TPARRAY holds the found charts in its first slots.
      if (seek_selection(zv_, dlg.list_selection(CH_LIST), found)) {
        TPARRAY sel = {};
        for (std::size_t i = 0; i < found.size(); ++i) sel[i] = found[i];
        DELCHARTS(zv_.CHARTS, sel, static_cast<std::int16_t>(found.size()));
      }
      dlg.end(0);
    } else if (id == DEL_ALL) {
      // All charts go at once, without a question.
      DELALLCHARTS(zv_.CHARTS);
      dlg.end(0);
    } else if (id == DEL_CANCEL || is_cancel(id)) {
      dlg.end(0);
    }
  }

 private:
  ZVDATA& zv_;
};

// Chart picker. A double click opens the chart and leaves the picker open; Info opens the current
// line and closes the picker only when that chart could be shown.
class InfoCharts final : public platform::DialogProcedure {
 public:
  InfoCharts(ZVDATA& zv, platform::Platform& platform) : zv_(zv), platform_(platform) {}
  void initialise(DialogHandle& dlg) override {
    dlg.set_caption(by_language(zv_, "Tabellen Info", "Chart Info"));
    fill_chart_list(zv_, dlg);
  }
  void command(DialogHandle& dlg, int id, Notification what) override {
    if (id == CH_LIST && what == Notification::DOUBLECLICK) {
      const int p = dlg.list_current(CH_LIST);
      // MAGICIDX takes the line before the chart is looked up.
      zv_.MAGICIDX = static_cast<std::int16_t>(p);
      show_chart(p);
    } else if (what != Notification::CLICKED) {
      return;
    } else if (id == INF_INFO) {
      if (show_chart(dlg.list_current(CH_LIST))) dlg.end(0);
    } else if (id == INF_OK || is_cancel(id) || id == platform::IDOK) {
      dlg.end(0);
    }
  }

 private:
  // The chart dialog for list line `p`; false, with the message, when there is none.
  bool show_chart(int p) {
    TABPTRTYPE t = nullptr;
    // list_current gives a negative p when no line is current; that case, a line above MAXCHARTS
    // and one TSEEK cannot find all show ERRHEAP.
    if (p < 0 || p > MAXCHARTS || !TSEEK(zv_.CHARTS, static_cast<std::int16_t>(p), t)) {
      DOMESSAGE(zv_, ERRHEAP, "", SEVERE);
      return false;
    }
    // GCHARTPTR is the chart the one-chart dialog and the listing read, so it is set before
    // DOONECHART.
    zv_.CHARTS.GCHARTPTR = t;
    DOONECHART(zv_, platform_);
    return true;
  }

  ZVDATA& zv_;
  platform::Platform& platform_;
};

// The min and max fields use 6 for maxc and the listing uses 8; the blanks PREPDIGSTR leaves are
// removed.
std::string short_value(double v, int maxc) {
  return without_blanks(PREPDIGSTR(v, static_cast<std::int16_t>(maxc)).view());
}

// A whole 32-bit integer from a field; false when the text is anything else.
bool read_int32(std::string_view text, std::int32_t& out) {
  // Blanks around the number are allowed, but from_chars must take the whole rest and stay in
  // range: " 12 " gives 12, while "12a", "+5" (from_chars takes no plus sign) and "3000000000" are
  // refused.
  const std::string_view s = strip_blanks(text);
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// One chart's facts, plus an index range for the listing that starts as bottom 0 and 1000 values.
class OneChart final : public platform::DialogProcedure {
 public:
  OneChart(ZVDATA& zv, platform::Platform& platform) : zv_(zv), platform_(platform) {}
  void initialise(DialogHandle& dlg) override {
    dlg.set_caption(by_language(zv_, "Tabellen Info", "Chart Info"));
    const TABTYPE& t = *zv_.CHARTS.GCHARTPTR;
    dlg.set_text(ONE_NAME, t.NAME.view());
    dlg.set_text(ONE_COUNT, std::to_string(chart_length(t)));
    double lo = 0.0, hi = 0.0;
    // Min and max are read only for a chart with values. Any error from MINMAXCHARTVAL is dropped,
    // not shown, and the fields show what lo and hi hold, 0 for an empty chart.
    if (chart_length(t) > 0) MINMAXCHARTVAL(zv_.CHARTS, zv_.GERROR, t, lo, hi);
    zv_.GERROR = ERROK;
    dlg.set_text(ONE_MIN, short_value(lo, 6));
    dlg.set_text(ONE_MAX, short_value(hi, 6));
    dlg.set_text(ONE_FILE, t.FNAME.view());
    dlg.set_text(ONE_BOTTOM, "0");
    dlg.set_text(ONE_NUMBER, "1000");
  }
  void command(DialogHandle& dlg, int id, Notification what) override {
    if (what != Notification::CLICKED) return;
    if (id == ONE_END || is_cancel(id) || id == platform::IDOK) {
      dlg.end(0);
    } else if (id == ONE_LIST) {
      std::int32_t L = 0, N = 0;
      // Both fields must hold whole 32-bit integers, or the message is shown and the dialog stays
      // as it was.
      if (!read_int32(dlg.text(ONE_BOTTOM), L) || !read_int32(dlg.text(ONE_NUMBER), N)) {
        DOMESSAGE(zv_, ERRINVFORMAT, "", SEVERE);
        return;
      }
      // A count above MAXDUMPN only warns; the listing is still made with the full N.
      if (N > MAXDUMPN) DOMESSAGE(zv_, MESNTOBIG, "", INFO);
      DOCHARTDUMP(zv_, platform_, L, N);
    }
  }

 private:
  ZVDATA& zv_;
  platform::Platform& platform_;
};

// Lists values GL .. GL+GN-1 of GCHARTPTR, up to the chart's ENDIND, into a fixed-pitch list.
class ChartDump final : public platform::DialogProcedure {
 public:
  ChartDump(ZVDATA& zv, std::int32_t L, std::int32_t N) : zv_(zv), GL(L), GN(N) {}
  void initialise(DialogHandle& dlg) override {
    ChartStore& cs = zv_.CHARTS;
    const TABTYPE& t = *cs.GCHARTPTR;
    std::string caption(by_language(zv_, "Tabelle ", "Chart "));
    caption += t.NAME.view();
    dlg.set_caption(caption);
    // Reading continues from wherever prime_read_cursor leaves GCHARTIDX. Each NEXTCHARTVAL is
    // paired with one ++GCHARTIDX, so the index always names the value just read.
    prime_read_cursor(cs, t);
    // 64-bit bounds: a range reaching past the 32-bit integers must not wrap.
    const std::int64_t stop = static_cast<std::int64_t>(GL) + GN;
    // Values before GL are read and thrown away. From index 0 with L 5 and N 3, values 0..4 are
    // skipped and 5, 6 and 7 are listed, because stop is 8; an N of 0 or less lists nothing.
    while (cs.GCHARTIDX <= t.ENDIND && zv_.GERROR == ERROK && cs.GCHARTIDX < GL) {
      NEXTCHARTVAL(cs, zv_.GERROR);
      ++cs.GCHARTIDX;
    }
    while (cs.GCHARTIDX <= t.ENDIND && zv_.GERROR == ERROK && cs.GCHARTIDX < stop) {
      const double v = NEXTCHARTVAL(cs, zv_.GERROR);
      char index[16];
      // The index is right-aligned in six places, so indexes up to 999999 keep the column
      // straight.
      std::snprintf(index, sizeof index, "%6d", static_cast<int>(cs.GCHARTIDX));
      std::string value = short_value(v, 8);
      // Texts with an E or e keep the form PREPDIGSTR gave them; only the others go through
      // THROWAWAY.
      if (value.find_first_of("Ee") == std::string::npos) THROWAWAY(value, '0');
      if (value.size() > 48) value.resize(48);
      // A blank where a minus would be keeps the digits of the column under each other.
      if (value.empty() || value[0] != '-') value.insert(0, " ");
      dlg.list_add(DUMP_LIST, "  " + std::string(index) + " : " + value);
      ++cs.GCHARTIDX;
    }
    // A read error ends both loops. The lines already added stay in the list, and GERROR is
    // cleared after its message so later calls start clean.
    if (zv_.GERROR != ERROK) {
      DOMESSAGE(zv_, zv_.GERROR, " - NextChartVal", SEVERE);
      zv_.GERROR = ERROK;
    }
  }
  void command(DialogHandle& dlg, int id, Notification what) override {
    if (what == Notification::CLICKED && (id == DUMP_OK || is_cancel(id) || id == platform::IDOK))
      dlg.end(0);
  }

 private:
  ZVDATA& zv_;
  std::int32_t GL, GN;
};

using platform::ctl;

// Copy dialog layout: a multi-selection list and the two switches, with ids matching the constants
// ClpCharts tests.
DialogTemplate make_clp() {
  DialogTemplate t{"CHARTCLP", "Copy Charts", 20, 20, 180, 150, "Helv", 8, {}};
  auto& c = t.controls;
  c.push_back(ctl(ControlKind::STATIC, -1, "Select Charts:", 6, 4, 100, 10));
  c.push_back(ctl(ControlKind::MULTI_LISTBOX, CH_LIST, "", 6, 16, 110, 126));
  c.push_back(ctl(ControlKind::DEFAULT_BUTTON, CLP_OK, "&Ok", 124, 16, 50, 14));
  c.push_back(ctl(ControlKind::BUTTON, CLP_CANCEL, "&Cancel", 124, 36, 50, 14));
  c.push_back(ctl(ControlKind::CHECKBOX, CH_COMMA, "Comma", 124, 70, 50, 12));
  c.push_back(ctl(ControlKind::CHECKBOX, CH_VARNAMES, "Variablen", 124, 86, 50, 12));
  return t;
}

// Save dialog layout: the four format boxes in two columns, then the three switches, including the
// value-delimiter one the copy dialog lacks.
DialogTemplate make_save() {
  DialogTemplate t{"CHARTS", "Save Charts", 20, 20, 240, 170, "Helv", 8, {}};
  auto& c = t.controls;
  c.push_back(ctl(ControlKind::STATIC, -1, "Select Charts:", 6, 4, 100, 10));
  c.push_back(ctl(ControlKind::MULTI_LISTBOX, CH_LIST, "", 6, 16, 110, 146));
  c.push_back(ctl(ControlKind::DEFAULT_BUTTON, SAV_OK, "&Ok", 124, 16, 50, 14));
  c.push_back(ctl(ControlKind::BUTTON, SAV_CANCEL, "&Cancel", 182, 16, 50, 14));
  c.push_back(ctl(ControlKind::CHECKBOX, SAV_EXCEL, "Excel", 124, 40, 50, 12));
  c.push_back(ctl(ControlKind::CHECKBOX, SAV_TSP, "TSP", 124, 54, 50, 12));
  c.push_back(ctl(ControlKind::CHECKBOX, SAV_ASCII, "ASCII", 182, 40, 50, 12));
  c.push_back(ctl(ControlKind::CHECKBOX, SAV_MDF, "MDF", 182, 54, 50, 12));
  c.push_back(ctl(ControlKind::CHECKBOX, CH_COMMA, "Comma as decimal delimiter", 124, 80, 110, 12));
  c.push_back(ctl(ControlKind::CHECKBOX, CH_VARNAMES, "Save variable name", 124, 96, 110, 12));
  c.push_back(
      ctl(ControlKind::CHECKBOX, CH_DELIMCOMMA, "Comma as value delimiter", 124, 112, 110, 12));
  return t;
}

// Delete dialog layout: a multi-selection list and OK, Cancel and All.
DialogTemplate make_del() {
  DialogTemplate t{"DELCHARTS", "Delete Charts", 20, 20, 180, 150, "Helv", 8, {}};
  auto& c = t.controls;
  c.push_back(ctl(ControlKind::MULTI_LISTBOX, CH_LIST, "", 6, 6, 110, 138));
  c.push_back(ctl(ControlKind::BUTTON, DEL_OK, "&Ok", 124, 6, 50, 14));
  c.push_back(ctl(ControlKind::BUTTON, DEL_CANCEL, "&Cancel", 124, 26, 50, 14));
  c.push_back(ctl(ControlKind::BUTTON, DEL_ALL, "&All", 124, 46, 50, 14));
  return t;
}

// Info dialog layout: a single-selection list, since only one chart is opened at a time.
DialogTemplate make_info() {
  DialogTemplate t{"CHARTINFO", "Chart Info", 20, 20, 180, 150, "Helv", 8, {}};
  auto& c = t.controls;
  c.push_back(ctl(ControlKind::STATIC, -1, "Select Chart:", 6, 4, 100, 10));
  c.push_back(ctl(ControlKind::LISTBOX, CH_LIST, "", 6, 16, 110, 126));
  c.push_back(ctl(ControlKind::BUTTON, INF_INFO, "&Info", 124, 16, 50, 14));
  c.push_back(ctl(ControlKind::BUTTON, INF_OK, "&Ok", 124, 36, 50, 14));
  return t;
}

DialogTemplate make_one() {
  DialogTemplate t{"ONECHART", "Chart Info", 30, 30, 200, 150, "Helv", 8, {}};
  auto& c = t.controls;
  const char* labels[] = {"Name:", "#Values:", "Min:", "Max:"};
  // Label i sits beside field ONE_NAME+i, so fields 101..104 are name, count, min and max in that
  // order, on rows 14 units apart at y 6, 20, 34 and 48.
  for (int i = 0; i < 4; ++i) {
    c.push_back(ctl(ControlKind::STATIC, -1, labels[i], 6, 6 + 14 * i, 40, 10));
    c.push_back(ctl(ControlKind::STATIC, ONE_NAME + i, "", 50, 6 + 14 * i, 140, 10));
  }
  c.push_back(ctl(ControlKind::STATIC, -1, "Was saved in", 6, 62, 100, 10));
  c.push_back(ctl(ControlKind::STATIC, ONE_FILE, "", 6, 74, 188, 10));
  c.push_back(ctl(ControlKind::STATIC, -1, "Bottom Index:", 6, 92, 60, 10));
  c.push_back(ctl(ControlKind::EDIT, ONE_BOTTOM, "", 70, 90, 50, 12));
  c.push_back(ctl(ControlKind::STATIC, -1, "Nr of Values:", 6, 108, 60, 10));
  c.push_back(ctl(ControlKind::EDIT, ONE_NUMBER, "", 70, 106, 50, 12));
  c.push_back(ctl(ControlKind::DEFAULT_BUTTON, ONE_END, "&End", 140, 90, 50, 14));
  c.push_back(ctl(ControlKind::BUTTON, ONE_LIST, "&List", 140, 108, 50, 14));
  return t;
}

DialogTemplate make_dump() {
  // The caption "Chart " is replaced in initialise by the language's word and the chart's name.
  DialogTemplate t{"CHARTDUMP", "Chart ", 40, 40, 170, 170, "Helv", 8, {}};
  auto& c = t.controls;
  c.push_back(ctl(ControlKind::STATIC, -1, "Index", 10, 4, 40, 10));
  c.push_back(ctl(ControlKind::STATIC, -1, "Value", 60, 4, 60, 10));
  c.push_back(ctl(ControlKind::LISTBOX, DUMP_LIST, "", 6, 16, 158, 126));
  c.back().fixed_pitch = true;  // index and value columns line up
  c.push_back(ctl(ControlKind::DEFAULT_BUTTON, DUMP_OK, "&Ok", 60, 150, 50, 14));
  return t;
}

}  // namespace

// The templates are immutable resources, built once.
const DialogTemplate& CHARTCLP_TEMPLATE() {
  // A function-local static is built on the first call, with the language's once-only
  // initialisation, and the reference stays valid for the whole program.
  static const DialogTemplate t = make_clp();
  return t;
}
const DialogTemplate& CHARTS_TEMPLATE() {
  static const DialogTemplate t = make_save();
  return t;
}
const DialogTemplate& DELCHARTS_TEMPLATE() {
  static const DialogTemplate t = make_del();
  return t;
}
const DialogTemplate& CHARTINFO_TEMPLATE() {
  static const DialogTemplate t = make_info();
  return t;
}
const DialogTemplate& ONECHART_TEMPLATE() {
  static const DialogTemplate t = make_one();
  return t;
}
const DialogTemplate& CHARTDUMP_TEMPLATE() {
  static const DialogTemplate t = make_dump();
  return t;
}
bool DOSAVECHARTS(ZVDATA& zv, platform::Platform& platform) {
  SaveCharts proc(zv);
  // SaveCharts ends with 0 only through OK, so cancelling gives false.
  return run_modal_dialog(zv, platform, CHARTS_TEMPLATE(), proc) == 0;
}

bool DODELETECHARTS(ZVDATA& zv, platform::Platform& platform) {
  DeleteCharts proc(zv);
  return run_modal_dialog(zv, platform, DELCHARTS_TEMPLATE(), proc) == 0;
}

bool DOCLPCHARTS(ZVDATA& zv, platform::Platform& platform) {
  ClpCharts proc(zv);
  return run_modal_dialog(zv, platform, CHARTCLP_TEMPLATE(), proc) == 0;
}

bool DOINFOCHARTS(ZVDATA& zv, platform::Platform& platform) {
  InfoCharts proc(zv, platform);
  return run_modal_dialog(zv, platform, CHARTINFO_TEMPLATE(), proc) == 0;
}

bool DOONECHART(ZVDATA& zv, platform::Platform& platform) {
  // OneChart's initialise dereferences GCHARTPTR, so a missing chart ends here with false and no
  // dialog.
  if (!zv.CHARTS.GCHARTPTR) return false;
  OneChart proc(zv, platform);
  return run_modal_dialog(zv, platform, ONECHART_TEMPLATE(), proc) == 0;
}

bool DOCHARTDUMP(ZVDATA& zv, platform::Platform& platform, std::int32_t L, std::int32_t N) {
  // ChartDump reads through GCHARTPTR too, so the same guard applies.
  if (!zv.CHARTS.GCHARTPTR) return false;
  ChartDump proc(zv, L, N);
  return run_modal_dialog(zv, platform, CHARTDUMP_TEMPLATE(), proc) == 0;
}

}  // namespace zv::ui
