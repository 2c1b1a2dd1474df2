// The Chart menu (save, delete, info) and the two Edit commands that put charts
// on the clipboard.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "charts/chart_clipboard.h"
#include "charts/chart_export.h"
#include "session/messages.h"
#include "ui/chart_dialogs.h"
#include "ui/file_dialog.h"
#include "ui/main_frame.h"
#include "ui/menu_state.h"

namespace zv::ui {
namespace {

// Writes the selection in the chosen format; a failure is shown with the file and
// the system's reason, and GERROR is left as it was.
void export_charts(ZVDATA& zv, const std::string& path) {
  const ExportFormat* format = export_format_of(zv.CHARTOPT.CHARTIOMODE);
  if (!format) return;
  const ChartStore& cs = zv.CHARTS;
  ExportTrouble trouble;
  const MSGCODE code = export_charts_to_file(*format, zv.CHARTOPT, path, cs.GTPARRAY, cs.GHOWMUCH,
                                             nullptr, &trouble);
  if (code == ERROK) return;
  std::string where = " " + (trouble.file.empty() ? path : trouble.file);
  if (trouble.reason != 0) where += std::string(" (") + std::strerror(trouble.reason) + ")";
  DOMESSAGE(zv, code, where, SEVERE);
}

// The clipboard text of `count` charts from GTPARRAY; GERROR 104 when it cannot be had.
void copy_charts(ZVDATA& zv, platform::Platform& platform, std::int16_t count) {
  std::string text;
  CHARTCLPCOPY(zv.HEAP, zv.CHARTOPT, zv.GERROR, zv.CHARTS.GTPARRAY, count, text);
  if (zv.GERROR != ERROK) return;
  if (!text.empty() && text.back() == '\0') text.pop_back();
  if (!platform.set_clipboard_text(text)) zv.GERROR = ERRNOMEM;
}

void show_and_reset(ZVDATA& zv, ERRLEVELTYPE level) {
  if (zv.GERROR == ERROK) return;
  DOMESSAGE(zv, zv.GERROR, "", level);
  zv.GERROR = ERROK;
}

// The last character of a chart's name: the run counter's last digit.
char name_tail(const TABTYPE& t) { return t.NAME.view().empty() ? '\0' : t.NAME.view().back(); }

}  // namespace

void TMAIN::CCHSAVE() {
  if (zv_.CHARTS.GCHARTS == 0) {
    DOMESSAGE(zv_, ERRNOCHARTS, "", INFO);
    return;
  }
  if (!DOSAVECHARTS(zv_, platform_)) return;
  const ExportFormat* format = export_format_of(zv_.CHARTOPT.CHARTIOMODE);
  const std::optional<std::string> chosen =
      DOMODIO(zv_, platform_, format ? format->pattern : std::string_view(), CHARTSAVE);
  if (!chosen) return;
  const std::string& path = *chosen;
  platform_.set_cursor(platform::CursorShape::HOURGLASS);
  if (zv_.CHARTS.GHOWMUCH > 0) export_charts(zv_, path);
  show_and_reset(zv_, SEVERE);
  platform_.set_cursor(ui_.GCURSOR);
}

void TMAIN::CCHDEL() {
  if (zv_.CHARTS.GCHARTS == 0) {
    DOMESSAGE(zv_, ERRNOCHARTS, "", INFO);
    return;
  }
  DODELETECHARTS(zv_, platform_);
  UPDATECHARTS(ui_, platform_, zv_);
}

void TMAIN::CCHINFO() {
  if (zv_.CHARTS.GCHARTS == 0) {
    DOMESSAGE(zv_, ERRNOCHARTS, "", INFO);
    return;
  }
  DOINFOCHARTS(zv_, platform_);
  UPDATECHARTS(ui_, platform_, zv_);
}

void TMAIN::WCHARTCOPY() {
  if (!zv_.ACTMOD.DEFINED) return;
  if (DOCLPCHARTS(zv_, platform_) && zv_.CHARTS.GHOWMUCH > 0)
    copy_charts(zv_, platform_, zv_.CHARTS.GHOWMUCH);
  show_and_reset(zv_, INFO);
}

void TMAIN::WSIMCOPY() {
  if (!zv_.ACTMOD.DEFINED) return;
  ChartStore& cs = zv_.CHARTS;
  TABPTRTYPE p = TLAST(cs);
  if (!p) return;
  // Backwards from the last chart while the names end in its run's digit.
  const char tail = name_tail(*p);
  std::vector<TABPTRTYPE> run;
  for (; p && static_cast<int>(run.size()) < cs.GLASTSIM && name_tail(*p) == tail; p = p->PREV)
    run.push_back(p);
  std::reverse(run.begin(), run.end());
  std::copy(run.begin(), run.end(), cs.GTPARRAY.begin());
  cs.GLASTSIM = static_cast<std::int16_t>(run.size());
  if (run.empty()) return;  // a run that recorded nothing leaves the clipboard alone
  copy_charts(zv_, platform_, cs.GLASTSIM);
  show_and_reset(zv_, INFO);
}

}  // namespace zv::ui
