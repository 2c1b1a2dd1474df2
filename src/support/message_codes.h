// Every message code of Zorvek. Texts for them live in the message table.
#pragma once

#include <cstdint>

namespace zv {

using MSGCODE = std::int16_t;

// Zero is the one code meaning no message: the number routines return it on success, and
// evaluators clear MATHERR to it before a rerun or probe and compare against it afterwards.
inline constexpr MSGCODE ERROK = 0;
// General messages
inline constexpr MSGCODE MESQUIT = 20;
// Each group keeps its own block of numbers (from 20, 41, 60, 80, 91, 101, 130 and 150), so a
// code's group can be read from its value.
inline constexpr MSGCODE MESSIMEND = 21;
inline constexpr MSGCODE MESGEN = 22;
inline constexpr MSGCODE MESNTOBIG = 23;
// Expression compiler and equation syntax
inline constexpr MSGCODE PASKAUF = 41;
inline constexpr MSGCODE PASKZU = 42;
inline constexpr MSGCODE PASEXP = 43;
inline constexpr MSGCODE PASUMIN = 44;
inline constexpr MSGCODE PASINV = 45;
inline constexpr MSGCODE PASCOMMA = 46;
inline constexpr MSGCODE PASNOEND = 47;
inline constexpr MSGCODE PASTOKLEN = 48;
inline constexpr MSGCODE PASSTRANGEEQ = 49;
inline constexpr MSGCODE PASINVRESNAMELEN = 50;
inline constexpr MSGCODE PASINVRESNAME = 51;
inline constexpr MSGCODE PASNOIDENT = 52;
inline constexpr MSGCODE PASEMPTYLINE = 53;
// Arithmetic during evaluation
inline constexpr MSGCODE MATDIVBYZERO = 60;
// A failed evaluation leaves an arithmetic code in MATHERR; when a batched stage run fails,
// MATHERR is cleared and the operations rerun in equation order, so the failure reported is the
// first in that order.
inline constexpr MSGCODE MATNEGSQRT = 61;
inline constexpr MSGCODE MATNEGLOG = 62;
inline constexpr MSGCODE MATWRONGEXP = 63;
inline constexpr MSGCODE MATNOFLOW = 64;
inline constexpr MSGCODE MATADDOFLOW = 65;
inline constexpr MSGCODE MATLNEXP = 66;
inline constexpr MSGCODE MATDIVOFLOW = 67;
inline constexpr MSGCODE MATSTEPHANGUP = 68;
// Charts
inline constexpr MSGCODE CHACHARTOFLOW = 80;
inline constexpr MSGCODE CHANOSELECTED = 81;
inline constexpr MSGCODE CHANOSPACE = 82;
inline constexpr MSGCODE CHANOTCLOSED = 83;
inline constexpr MSGCODE CHAOPENERROR = 84;
inline constexpr MSGCODE CHAHEADERFILE = 85;
// Compiled expressions
inline constexpr MSGCODE CSTCOMSTACKOFLOW = 91;
inline constexpr MSGCODE CSTINVCONST = 92;
inline constexpr MSGCODE CSTCOMSTACKNIL = 93;
inline constexpr MSGCODE CSTINVDXREF = 94;
// General errors
inline constexpr MSGCODE ERRNOFILE = 101;
inline constexpr MSGCODE ERRINVRPN = 102;
// MYVAL gives this for text outside its number form, such as "1.5x", or for an exponent that is no
// 32-bit integer, such as "1e".
inline constexpr MSGCODE ERRINVFORMAT = 103;
inline constexpr MSGCODE ERRNOMEM = 104;
inline constexpr MSGCODE ERRINVSTR = 105;
inline constexpr MSGCODE ERRINVREDEF = 106;
inline constexpr MSGCODE ERRTWOPARLOOP = 107;
inline constexpr MSGCODE ERRLOPSTARTEND = 108;
inline constexpr MSGCODE ERRLOPINVVALUES = 109;
inline constexpr MSGCODE ERRENDOGENVAR = 110;
inline constexpr MSGCODE ERRPARLOOP = 111;
inline constexpr MSGCODE ERRSEEKCHART = 112;
inline constexpr MSGCODE ERRHEAP = 113;
inline constexpr MSGCODE ERRIDX = 114;
inline constexpr MSGCODE ERRRELEASEDC = 115;
inline constexpr MSGCODE ERRNOCHARTS = 116;
inline constexpr MSGCODE ERRMODLOAD = 117;
inline constexpr MSGCODE ERRMODSAVE = 118;
inline constexpr MSGCODE ERRMODSPACE = 119;
inline constexpr MSGCODE ERRNOMODEL = 122;
inline constexpr MSGCODE ERRINVRANDRANGE = 123;
inline constexpr MSGCODE ERRRANDDGL = 124;
inline constexpr MSGCODE ERRNEGSIGMA = 125;
inline constexpr MSGCODE ERRRANDVAR = 126;
inline constexpr MSGCODE ERRCLPLIMIT = 127;
inline constexpr MSGCODE ERRTOOMUCHVAR = 128;
// MYVAL refuses an exponent above 300 whatever the mantissa, so "0.001e301" fails though it is
// 1e298, and also a value beyond the double range, such as "1000000000e300", whose decimal order
// 309 is positive.
inline constexpr MSGCODE ERRVALTOOBIG = 129;
// Simulation options
inline constexpr MSGCODE SIMSTARTEND = 130;
inline constexpr MSGCODE SIMMAXMIN = 131;
inline constexpr MSGCODE SIMSTARTMAX = 132;
inline constexpr MSGCODE SIMSTARTMIN = 133;
inline constexpr MSGCODE SIMTAPEMAX = 134;
inline constexpr MSGCODE SIMNEGVALUES = 135;
inline constexpr MSGCODE SIMERANGE = 136;
// Conditions and policies
inline constexpr MSGCODE IFNOCOND = 150;
inline constexpr MSGCODE IFCONDNIL = 151;
inline constexpr MSGCODE IFVALNIL = 152;
inline constexpr MSGCODE IFVARNOTFOUND = 153;
inline constexpr MSGCODE IFINVSPECIAL = 154;
inline constexpr MSGCODE IFNOSTATEMENT = 155;
inline constexpr MSGCODE IFNOFIRSTEXP = 156;
inline constexpr MSGCODE IFNOSECONDEXP = 157;
inline constexpr MSGCODE IFNOCOMPOP = 158;
inline constexpr MSGCODE IFVARENDOGEN = 159;
inline constexpr MSGCODE IFINVCONDNAME = 160;
inline constexpr MSGCODE IFNOALTSTATEMENT = 161;
inline constexpr MSGCODE IFEQNOTFOUND = 162;
inline constexpr MSGCODE IFSTRANGE = 163;
inline constexpr MSGCODE IFMODENOTFIT = 164;
inline constexpr MSGCODE IFNOTSTABIL = 165;
inline constexpr MSGCODE IFEMPTYLINE = 166;
inline constexpr MSGCODE IFISKONS = 167;
// MSGCODE is a signed 16-bit type, so every code must stay below 32768.
inline constexpr MSGCODE IFINVCONDREDEF = 168;

}  // namespace zv
