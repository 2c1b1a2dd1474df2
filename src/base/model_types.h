// Limits, enumerations and records that every part of Zorvek shares.
// Records are plain values: no file holds them as memory images, so layout is free.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/counted_text.h"
#include "base/operators.h"

namespace zv {

// ---- Limits -------------------------------------------------------------
inline constexpr int CSSIZE = 80;         // compiled-expression slots 0..80
inline constexpr int MAXCOND = 31;        // system conditions 0..31
inline constexpr int MAXVSTATE = 31;      // value-change records 0..31
inline constexpr int MAXEQSTATE = 15;     // equation-change records 0..15
inline constexpr int MAXBOOLSIZE = 30;    // boolean condition elements 0..30
inline constexpr int VARNAMELENGTH = 12;  // variable, result and condition names
inline constexpr int GMAXNAME = 12;
inline constexpr int FSMODNAME = 32;     // model name
inline constexpr int FNAMELENGTH = 128;  // file name with path
inline constexpr int MAXCHARTS = 400;    // charts listed at once
inline constexpr int MAXCHSIZE = 300;    // values per chart block: 0..300
inline constexpr int MAXDISPVAR = 48;    // value columns of the results table: 0..48
inline constexpr int MAXLINES = 23;      // lines of the results table: 0..23
inline constexpr int MAXOLD = 3;         // recent model files: 0..3
inline constexpr int RANDITER = 60;      // iterations of the normal generator

// What a model in memory can hold: room for the large models the readable form
// carries. A .MOD file holds no more than MODFILE_MAXVAR and MODFILE_MAXDGL.
inline constexpr int MAXVAR = 4096;         // variables 0..4095; tables have 4097 slots
inline constexpr int MAXDGL = 1023;         // equations 0..1023
inline constexpr int MODFILE_MAXVAR = 128;  // variables of a .MOD file: 0..127
inline constexpr int MODFILE_MAXDGL = 31;   // equations of a .MOD file: 0..31

// ---- Texts --------------------------------------------------------------
using STR4 = CountedText<4>;
using STR10 = CountedText<10>;
using STR12 = CountedText<12>;
using STR16 = CountedText<16>;
using STR32 = CountedText<32>;
using STR100 = CountedText<100>;
using STR255 = CountedText<255>;
using DGLSTYPE = STR255;
using VARSTRINGTYPE = CountedText<12>;
using SVALSTR = CountedText<12>;
using TABNAMETYPE = CountedText<16>;
using FILENAMETYPE = CountedText<128>;

// ---- Enumerations (stored and compared as the numbers given) ------------
enum VTYPETYPE : std::uint8_t { VDGL = 0, VFUNC = 1, VSUBST = 2, VDIFF = 3, VPAR = 4 };
enum VATTRIBUTE : std::uint8_t { ANORMAL = 0, ALOOP = 1, ARAND = 2, ADX = 3 };
enum FUNCTYPETYPE : std::uint8_t { DGLFUNC = 0, NORMFUNC = 1, SUBSTFUNC = 2, DELTAFUNC = 3 };
enum OPSET : std::uint8_t { OPERATOR = 0, OPERAND = 1, CONSTANT = 2, SYSCONST = 3 };
enum SYSVALTYPE : std::uint8_t {
  DELTATIME = 0,
  ACTUALTIME = 1,
  SYSTEME = 2,
  SYSTEMPI = 3,
  SYSTEMSTEP = 4
};
enum RANDMODETYPE : std::uint8_t { NORM = 0, EQUAL = 1, EXPONENTIAL = 2 };
enum COMPOPTYPE : std::uint8_t { EQ = 0, LT = 1, GT = 2 };
enum BOOLOPSET : std::uint8_t { CID = 0, BVAL = 1, OPER = 2 };
enum BOOLOPERATORS : std::uint8_t { PLUS = 0, MAL = 1 };
enum EQALTERNATETYPE : std::uint8_t { NOELSE = 0, OLDEQ = 1, ISDEFINED = 2 };
enum SPECIALSTATEMENT : std::uint8_t {
  NOTHING = 0,
  BREAK = 1,
  THATSIT = 2,
  BELL = 3,
  REPEATCHART = 4,
  REPEATNOCHART = 5,
  SKIPCHART = 6,
  SKIPNOCHART = 7
};
enum POLITICTYPE : std::uint8_t {
  SOMEHOW = 0,
  VARIABLE = 1,
  CONDITION = 2,
  VALCHANGE = 3,
  DGLCHANGE = 4
};
enum WINMODETYPE : std::uint8_t {
  ISOPEN = 0,
  ISCLOSE = 1,
  ISICON = 2,
  ISFULL = 3,
  WASOPEN = 4,
  WASCLOSED = 5,
  WASICON = 6,
  WASFULL = 7
};
enum SIMMODETYPE : std::uint8_t { RUNNING = 0, USERSTOP = 1, ABORT = 2, STOPPED = 3, INACTIVE = 4 };
enum ERRLEVELTYPE : std::uint8_t { INFO = 0, SEVERE = 1 };
enum CHIOMODETYPE : std::uint8_t { CHUNDEF = 0, CHEXCEL = 1, CHTSP = 2, CHASCII = 3, CHMDF = 4 };
enum IOMODETYPE : std::uint8_t {
  MODLOAD = 0,
  MODSAVE = 1,
  MODWRITE = 2,
  SIMLOAD = 3,
  SIMSAVE = 4,
  CHARTLOAD = 5,
  CHARTSAVE = 6
};
enum PCONDTYPE : std::uint8_t { PUNDEFINED = 0, PMODIFIED = 1 };
enum LANGUAGETYPE : std::uint8_t { GERMAN = 0, ENGLISH = 1 };

// The operator codes of compiled expressions (CMAL ... CRANGE) are in base/operators.h.

// ---- Records ------------------------------------------------------------

// A value together with the form in which the user typed it.
struct DIGDOUBLE {
  double DIG = 0.0;
  std::int16_t VK = 1;  // field width of the fixed form
  std::int16_t NK = 1;  // decimals of the fixed form
  bool EXPO = false;    // shown in exponent form
};

struct RANDDESCR {
  bool RDONE = false;
  double RVAL = 0.0;
  RANDMODETYPE RMODE = NORM;
  DIGDOUBLE P1;  // MU for NORM, RLO for EQUAL, RLAMBDA for EXPONENTIAL
  DIGDOUBLE P2;  // SIGMA for NORM, RHI for EQUAL, unused for EXPONENTIAL

  DIGDOUBLE& MU() { return P1; }
  DIGDOUBLE& SIGMA() { return P2; }
  DIGDOUBLE& RLO() { return P1; }
  DIGDOUBLE& RHI() { return P2; }
  DIGDOUBLE& RLAMBDA() { return P1; }
  DIGDOUBLE& RUNUSED() { return P2; }
  const DIGDOUBLE& MU() const { return P1; }
  const DIGDOUBLE& SIGMA() const { return P2; }
  const DIGDOUBLE& RLO() const { return P1; }
  const DIGDOUBLE& RHI() const { return P2; }
  const DIGDOUBLE& RLAMBDA() const { return P1; }
  const DIGDOUBLE& RUNUSED() const { return P2; }
};
using RANDDESCRPTR = RANDDESCR*;

struct VARDESCRTYPE {
  VTYPETYPE VTYPE = VPAR;
  VARSTRINGTYPE NAME;
  bool REC = false;
  bool VDEFINED = false;
  DIGDOUBLE VSTART;
  VATTRIBUTE VATTR = ANORMAL;
  RANDDESCRPTR RANDPTR = nullptr;  // owned by this slot
  bool YETDONE = false;
  bool RECURSIV = false;
};

// One element of a compiled expression; OPTYPE selects the meaningful field.
struct CSELETYPE {
  bool ACTIV = false;
  OPSET OPTYPE = OPERATOR;
  union {
    std::int16_t OP;
    std::int16_t IDNR;
    double CVAL;
    SYSVALTYPE SYSVAL;
  };
  CSELETYPE() : CVAL(0.0) {}
};
using CSSTACKTYPE = CSELETYPE[CSSIZE + 1];

struct CSTABTYPE {
  FUNCTYPETYPE FUNCTYPE = NORMFUNC;
  STR32 RESNAME;
  std::int16_t CSLAST = -1;
  CSSTACKTYPE CSTCK;
};
using CSPTRTYPE = CSTABTYPE*;
using CSPTRTABTYPE = CSPTRTYPE[MAXDGL + 1];

struct WINDESCRTYPE {
  WINMODETYPE WMODE = ISCLOSE;
  std::int16_t X = 0, Y = 0, W = 0, H = 0, XSCROLL = 0, YSCROLL = 0;
};
using WINTABTYPE = WINDESCRTYPE[8];  // entries 1..7 are used

struct SIMDESCRTYPE {
  DIGDOUBLE TSTART, TEND, TSTEP, MINSTEP, MAXSTEP, STEP, ERRRANGE;
  std::int16_t SCOUNT = 0;
};

struct LOOPDESCR {
  bool ON = false;
  DIGDOUBLE LSTART, LEND, LSTEP, LACT;
  std::int16_t REF = 0;
};

// ---- Policy records -----------------------------------------------------
struct CONDREC {
  bool ACTCOND = false;
  STR12 NAME;
  DGLSTYPE CSTR;
  CSTABTYPE CS1, CS2;
  COMPOPTYPE COMPOP = EQ;
};
using CONDPTRTYPE = CONDREC*;
using CONDTABTYPE = CONDPTRTYPE[MAXCOND + 1];

struct BOOLSTACKELE {
  bool ACTIV = false;
  BOOLOPSET BOPTYPE = CID;
  std::int16_t ID = 0;      // CID: condition index
  bool B = false;           // BVAL: truth value
  BOOLOPERATORS OP = PLUS;  // OPER: operator
};
using BOOLSTACKTYPE = BOOLSTACKELE[MAXBOOLSIZE + 1];

struct VONESTATE {
  std::int16_t VIDX = 0;
  CSTABTYPE CS;
  SPECIALSTATEMENT SPECIAL = NOTHING;
  VONESTATE* NEXT = nullptr;
};
using VSTATEPTRTYPE = VONESTATE*;

struct VSTATEREC {
  bool XOLDCOND = false;
  DGLSTYPE CHAIN;
  DGLSTYPE STATES;
  std::uint16_t LASTBOOL = 0;
  BOOLSTACKTYPE STACK;
  VSTATEPTRTYPE NODE = nullptr;
};
using VSTATERECPTRTYPE = VSTATEREC*;
using VSTATETABTYPE = VSTATERECPTRTYPE[MAXVSTATE + 1];

struct EQONESTATE {
  std::int16_t EQIDX = 0;
  EQALTERNATETYPE ELSEDEF = NOELSE;
  CSTABTYPE CSIF;
  CSTABTYPE CSELSE;
  SPECIALSTATEMENT SPECIAL = NOTHING;
  EQONESTATE* NEXT = nullptr;
};
using EQSTATEPTRTYPE = EQONESTATE*;

struct EQSTATEREC {
  bool OLDCOND = false;
  DGLSTYPE CHAIN;
  DGLSTYPE STATES;
  std::uint16_t LASTBOOL = 0;
  BOOLSTACKTYPE STACK;
  EQSTATEPTRTYPE NODE = nullptr;
};
using EQSTATERECPTRTYPE = EQSTATEREC*;
using EQSTATETABTYPE = EQSTATERECPTRTYPE[MAXEQSTATE + 1];

struct POLREPORTTYPE {
  bool ISOK = true;
  POLITICTYPE WHICHONE = SOMEHOW;
  std::uint16_t THEIDX = 0;
  STR32 THENAME;
  std::uint16_t ERRID = 0;
};

// ---- The model record -----------------------------------------------------
using SVECTORTYPE = double[MAXVAR + 1];

// Copies a whole state vector; copying a vector onto itself does nothing.
inline void copy_vector(SVECTORTYPE& to, const SVECTORTYPE& from) {
  if (&to != &from) std::memcpy(to, from, sizeof(SVECTORTYPE));
}

struct MODDESCR {
  bool DEFINED = false;
  STR32 MNAME = "nomod";
  std::int16_t NOFVAR = 0;
  std::int16_t NOFDGL = 0;
  std::int16_t NOFFUNC = 0;
  std::int16_t NOFDIFF = 0;
  std::int16_t NOFSUBST = 0;
  VARDESCRTYPE VDESCR[MAXVAR + 1];
  DGLSTYPE DGLTAB[MAXDGL + 1];
  CSPTRTABTYPE CSPTAB = {};
  CSPTRTABTYPE CSPSHADOW = {};
  std::int16_t CVTAB[MAXVAR + 1] = {};
  SVECTORTYPE SVECTOR = {};
  SVECTORTYPE SHOLD = {};
  SVECTORTYPE MYVEC = {};
  CONDTABTYPE CONDTAB = {};
  VSTATETABTYPE VSTATETAB = {};
  EQSTATETABTYPE EQSTATETAB = {};
  WINTABTYPE WINTAB;

  MODDESCR() {
    for (int i = 0; i <= MAXVAR; ++i) CVTAB[i] = static_cast<std::int16_t>(i);
  }
  // Number of equation-defined variables: NOFDGL + NOFFUNC + NOFSUBST + NOFDIFF.
  int equation_count() const { return NOFDGL + NOFFUNC + NOFSUBST + NOFDIFF; }
};
using MODDESCRPTR = MODDESCR*;

// Text image of a model for the clipboard.
struct MODARRAYTYPE {
  char TAB[4048] = {};
  std::int16_t NOFBYTES = 0;
};

}  // namespace zv
