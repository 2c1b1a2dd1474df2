// Menu command ids of the frame, named as the system names them.
#pragma once

namespace zv::ui {

inline constexpr int CO_MOD = 101;
inline constexpr int CO_CHART = 102;
inline constexpr int CO_SIM = 103;
inline constexpr int MO_NEW = 201;
inline constexpr int MO_LOAD = 202;
inline constexpr int MO_CHANGE = 203;
inline constexpr int MO_SAVE = 204;
inline constexpr int MO_SAVEAS = 205;
inline constexpr int MO_WRITE = 206;
inline constexpr int MO_QUIT = 207;
inline constexpr int MO_OLD1 = 208;
inline constexpr int MO_OLD2 = 209;
inline constexpr int MO_OLD3 = 210;
inline constexpr int MO_OLD4 = 211;
inline constexpr int MO_TEXT = 212;  // the whole model as readable text
inline constexpr int IF_COND = 301;
inline constexpr int IF_VAL = 302;
inline constexpr int IF_DGL = 303;
inline constexpr int IF_CHECK = 304;
inline constexpr int SI_OPTIONS = 401;
inline constexpr int SI_GO = 402;
inline constexpr int CH_SAVE = 501;
inline constexpr int CH_DEL = 502;
inline constexpr int CH_INFO = 503;
inline constexpr int CH_PLOT = 504;  // plot windows
inline constexpr int RU_RANGE = 601;
inline constexpr int RU_RELATIV = 602;
inline constexpr int RU_CHVAL = 603;
inline constexpr int RU_STOP = 604;
inline constexpr int RU_CLASSIC = 605;  // integration as older results were made
inline constexpr int RU_STATS = 606;    // the figures of the last run
inline constexpr int HE_INDEX = 701;
inline constexpr int HE_INFO = 702;
inline constexpr int W_FUNC = 801;
inline constexpr int W_SVAL = 802;
inline constexpr int W_COND = 803;
inline constexpr int W_VAL = 804;
inline constexpr int W_DGL = 805;
inline constexpr int W_RES = 806;
inline constexpr int W_TOOL = 807;
inline constexpr int W_OPT = 808;

}  // namespace zv::ui
