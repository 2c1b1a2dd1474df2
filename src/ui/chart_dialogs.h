// The dialogs over the chart store: choose charts for the clipboard, choose
// charts and a file format for export, delete charts, pick a chart for
// information, one chart's information, and a listing of its values.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dialog_template.h"
#include "platform/platform.h"
#include "session/zvdata.h"

namespace zv::ui {

inline constexpr int CH_LIST = 101;
// "CHARTCLP"
inline constexpr int CLP_OK = 102, CLP_CANCEL = 103;
// "CHARTS"
inline constexpr int SAV_OK = 103, SAV_CANCEL = 104, SAV_EXCEL = 105, SAV_TSP = 106,
                     SAV_ASCII = 108, SAV_MDF = 109;
// Switches of the copy and save dialogs.
inline constexpr int CH_COMMA = 111, CH_VARNAMES = 112, CH_DELIMCOMMA = 113;
// "DELCHARTS"
inline constexpr int DEL_OK = 102, DEL_CANCEL = 103, DEL_ALL = 104;
// "CHARTINFO"
inline constexpr int INF_INFO = 102, INF_OK = 103;
// "ONECHART"
inline constexpr int ONE_NAME = 101, ONE_COUNT = 102, ONE_MIN = 103, ONE_MAX = 104, ONE_FILE = 105,
                     ONE_END = 106, ONE_LIST = 107, ONE_BOTTOM = 108, ONE_NUMBER = 109;
// "CHARTDUMP"
inline constexpr int DUMP_OK = 101, DUMP_LIST = 102;

// Most values the listing is meant for; more are listed after a warning.
inline constexpr std::int32_t MAXDUMPN = 2000;

const platform::DialogTemplate& CHARTCLP_TEMPLATE();
const platform::DialogTemplate& CHARTS_TEMPLATE();
const platform::DialogTemplate& DELCHARTS_TEMPLATE();
const platform::DialogTemplate& CHARTINFO_TEMPLATE();
const platform::DialogTemplate& ONECHART_TEMPLATE();
const platform::DialogTemplate& CHARTDUMP_TEMPLATE();

// Each true when ended with 0. The copy and save dialogs leave the chosen charts
// in GTPARRAY/GHOWMUCH (GHOWMUCH 0 when a chart could not be found); the save
// dialog leaves the format in CHARTIOMODE.
bool DOSAVECHARTS(ZVDATA& zv, platform::Platform& platform);
bool DODELETECHARTS(ZVDATA& zv, platform::Platform& platform);
bool DOCLPCHARTS(ZVDATA& zv, platform::Platform& platform);
bool DOINFOCHARTS(ZVDATA& zv, platform::Platform& platform);
// Information on chart GCHARTPTR.
bool DOONECHART(ZVDATA& zv, platform::Platform& platform);
// Values L .. L+N-1 of chart GCHARTPTR.
bool DOCHARTDUMP(ZVDATA& zv, platform::Platform& platform, std::int32_t L, std::int32_t N);

}  // namespace zv::ui
