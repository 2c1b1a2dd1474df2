#include "files/model_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "base/heap.h"
#include "base/numbers.h"
#include "base/safe_file.h"
#include "model/hidden_states.h"
#include "model/model_builder.h"
#include "session/display_strings.h"
#include "session/random_values.h"
#include "simulation/conditions.h"
#include "simulation/methods.h"
#include "simulation/policies.h"

namespace zv {
namespace {

constexpr std::string_view kHeader = "Zorvek Model Version ";
constexpr std::string_view kLineEnd = "\r\n";

// ---- Writing ------------------------------------------------------------------

// A start value or option as the file holds it: the long exponent form for a
// value typed with an exponent, else the fixed form in its typed style.
std::string number_text(const DIGDOUBLE& d) {
  if (!d.EXPO) return fixed_form(d.DIG, d.VK, d.NK);
  std::string text = long_exp_form(d.DIG);
  double back = 0.0;
  MSGCODE res = ERROK;
  MYVAL(text, back, res);
  // A computed start value can lie below the 1E-300 the reader takes; with its own
  // exponent the whole file would be refused, so it is written as 0.
  return res == ERROK ? text : long_exp_form(0.0);
}

// The start value line of variable I: loop text, random text or the value.
std::string start_value_text(const ZVDATA& zv, int i) {
  const VARDESCRTYPE& v = zv.ACTMOD.VDESCR[i];
  if (zv.LDESCR.ON && zv.LDESCR.REF == i) return PLOOPSTR(zv.LDESCR).str();
  if (v.RANDPTR) return RANDSTR(v.RANDPTR).str();
  return number_text(v.VSTART);
}

// The "was" form of a window mode; a value no window has counts as closed.
int stored_window_mode(WINMODETYPE mode) {
  if (mode <= ISFULL) return mode + WASOPEN;
  return mode <= WASFULL ? mode : WASCLOSED;
}

std::string window_line(const WINDESCRTYPE& w) {
  std::string line;
  for (int field : {int{w.X}, int{w.Y}, int{w.W}, int{w.H}, int{w.XSCROLL}, int{w.YSCROLL}})
    line += std::to_string(field) + " @ ";
  return line + std::to_string(stored_window_mode(w.WMODE)) + " @";
}

// "first @ second": how a condition or policy record is stored. A record that
// fits 255 characters only without the blanks around "@" is written without them,
// so that readers that cut lines there still read it whole.
std::string record_line(std::string_view first, std::string_view second) {
  const std::string spaced = std::string(first) + " @ " + std::string(second);
  if (spaced.size() <= DGLSTYPE::kCapacity) return spaced;
  return std::string(first) + "@" + std::string(second);
}

template <class Out>
void write_equations_and_start_values(const ZVDATA& zv, Out& out) {
  const MODDESCR& m = zv.ACTMOD;
  const int count = typed_equation_count(m);  // hidden equations have no text
  for (int i = 0; i < count; ++i) out.write_line(m.DGLTAB[i]);
  out.write_line(MODSEPARATOR);
  const int nofvar = std::min<int>(m.NOFVAR, MAXVAR + 1);
  for (int i = 0; i < nofvar; ++i) out.write_line(start_value_text(zv, i));
  out.write_line(MODSEPARATOR);
}

template <class Out>
void write_options_and_records(const ZVDATA& zv, Out& out) {
  const SIMDESCRTYPE& sd = zv.SDESCR;
  for (const DIGDOUBLE* d :
       {&sd.TSTART, &sd.TEND, &sd.TSTEP, &sd.MINSTEP, &sd.MAXSTEP, &sd.STEP, &sd.ERRRANGE})
    out.write_line(number_text(*d));
  out.write_line(MODSEPARATOR);
  const int nofvar = std::min<int>(zv.ACTMOD.NOFVAR, MAXVAR + 1);
  for (int i = 0; i < nofvar; ++i)
    if (zv.ACTMOD.VDESCR[i].REC) out.write_line(ISTR(static_cast<std::int16_t>(i)));
  out.write_line(MODSEPARATOR);
}

template <class Out>
void write_policy(const MODDESCR& m, Out& out) {
  for (const CONDREC* c : m.CONDTAB) {
    if (!c) break;
    out.write_line(record_line(c->NAME, c->CSTR));
  }
  out.write_line(MODSEPARATOR);
  for (const VSTATEREC* r : m.VSTATETAB)
    if (r && !r->CHAIN.empty()) out.write_line(record_line(r->CHAIN, r->STATES));
  out.write_line(MODSEPARATOR);
  for (const EQSTATEREC* r : m.EQSTATETAB)
    if (r && !r->CHAIN.empty()) out.write_line(record_line(r->CHAIN, r->STATES));
  out.write_line(MODSEPARATOR);
}

template <class Out>
void write_model(const ZVDATA& zv, Out& out) {
  out.write_line(std::string(kHeader) + zv.VERSIONSTR.str());
  out.write_line(zv.ACTMOD.MNAME);
  write_equations_and_start_values(zv, out);
  write_options_and_records(zv, out);
  if (!zv.GNOSIMUL || zv.WITHPOLITICS) {
    write_policy(zv.ACTMOD, out);
  } else {
    for (int k = 0; k < 3; ++k) out.write_line(MODSEPARATOR);
  }
  for (int k = 1; k <= 7; ++k) out.write_line(window_line(zv.ACTMOD.WINTAB[k]));
}

// The lines of a model file gathered in memory, as the file writer ends them.
struct TextLines {
  std::string text;
  void write_line(std::string_view line) { text.append(line).append(kLineEnd); }
};

// ---- Reading ------------------------------------------------------------------

enum LOADSTATE : std::uint8_t {
  INDGL,
  INSVAL,
  INSIMOPT,
  INREC,
  INCOND,
  INVSTATES,
  INGSTATES,
  INPOS
};

// One line of the start value section: a value in its typed style, or a random
// descriptor (which the model takes over once it is complete).
struct StartEntry {
  DIGDOUBLE dig = NORMALVKNK;
  RANDDESCRPTR rand = nullptr;
};

// A record line ("first @ second") holds two texts of up to 255 characters each.
constexpr std::size_t kRecordLine = 2 * DGLSTYPE::kCapacity + 3;

// The lines of a model file's bytes, one after another, counted from 1.
class LineSource {
 public:
  explicit LineSource(std::string_view bytes) : rest_(bytes) {}
  // The next line without its line end (CR LF or LF) into TEXT; false at the end.
  bool next(std::string_view& text) {
    if (rest_.empty()) return false;
    const std::size_t end = rest_.find('\n');
    text = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    ++number_;
    return true;
  }
  int number() const { return number_; }

 private:
  std::string_view rest_;
  int number_ = 0;
};

// Reads S (blanks in front allowed, nothing behind) as an integer into K.
bool read_integer(std::string_view s, int& k) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), k);
  return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

// Splits a stored record line at its first "@" into the stripped texts before
// and after it; without "@" the whole line is the second part.
void split_record(std::string_view line, DGLSTYPE& first, DGLSTYPE& second) {
  // Stripped, cut to 255 characters, and stripped again: a cut may end in a blank,
  // which a save would not keep.
  auto part = [](std::string_view s) { return STRIP(STRIP(s).view()); };
  const std::size_t at = line.find('@');
  first = at == std::string_view::npos ? DGLSTYPE() : part(line.substr(0, at));
  second = part(at == std::string_view::npos ? line : line.substr(at + 1));
}

// The loader's state machine over the lines of one model file, filling M.
class ModelReader {
 public:
  ModelReader(ZVDATA& zv, MODDESCR& m, bool large)
      : zv_(zv),
        m_(m),
        max_dgl_(large ? MAXDGL : MODFILE_MAXDGL),
        max_var_(large ? MAXVAR : MODFILE_MAXVAR) {}
  ~ModelReader();
  ModelReader(const ModelReader&) = delete;
  ModelReader& operator=(const ModelReader&) = delete;

  // Reads, compiles and checks a file's BYTES; the code LOADMODEL leaves in GERROR.
  MSGCODE load(std::string_view BYTES);
  // Releases every record the attempt put into the model.
  void release_model_records();

  const SIMDESCRTYPE& options() const { return options_; }
  bool has_loop() const { return loop_read_; }
  const LOOPDESCR& loop() const { return loop_; }
  const FaultPlace& place() const { return place_; }
  int start_values_found() const { return start_values_; }

 private:
  MSGCODE read_lines(std::string_view BYTES);
  // The next line of the file, cut to the length of a record line; false at the
  // end or when the line is refused (too long, a NUL byte).
  bool next_line(std::string& text);
  bool next_line(DGLSTYPE& line);
  // Marks the current line bad for DETAIL; the load ends with 117.
  void bad_line(LOADDETAIL detail, long long number = 0);
  // Ends the load with CODE for DETAIL at the current line.
  void refuse_line(MSGCODE code, LOADDETAIL detail, long long number = 0);
  // LINE as read, longer than 255 characters when it is a record line.
  void handle(const std::string& line);
  void equation_line(const DGLSTYPE& line);
  void start_value_line(const DGLSTYPE& line);
  bool loop_line(const DGLSTYPE& line);
  bool random_line(const DGLSTYPE& line);
  bool number_line(const DGLSTYPE& line, DIGDOUBLE& d);
  void option_lines(const DGLSTYPE& first);
  void record_index_line(const DGLSTYPE& line);
  void condition_line(std::string_view line);
  void value_change_line(std::string_view line);
  void equation_change_line(std::string_view line);
  void window_line(const DGLSTYPE& line);
  MSGCODE compile();
  void take_start_values();
  MSGCODE check_policy();

  ZVDATA& zv_;
  MODDESCR& m_;
  const int max_dgl_;  // the last equation index the file may fill
  const int max_var_;  // variables the model may have: start values 0..max_var_
  LineSource* lines_ = nullptr;
  FaultPlace place_;
  int start_values_ = 0;
  int separators_ = 0;
  LOADSTATE state_ = INDGL;
  int line_index_ = 0;  // I: index of the line within its section
  int equations_ = 0;
  int slot_ = 0;
  bool bad_line_ = false;  // a line is not what its section holds
  MSGCODE code_ = ERROK;
  MSGCODE window_code_ = ERROK;
  StartEntry entries_[MAXVAR + 1];
  bool recorded_[MAXVAR + 1] = {};
  bool options_read_ = false;
  SIMDESCRTYPE options_;
  bool loop_read_ = false;
  int loop_line_number_ = 0;
  int equation_lines_[MAXDGL + 1] = {};  // the file line of each equation
  LOOPDESCR loop_;
};

ModelReader::~ModelReader() {
  for (StartEntry& e : entries_) PUTRANDPTR(zv_.HEAP, e.rand);
}

bool ModelReader::next_line(std::string& text) {
  std::string_view raw;
  if (!lines_->next(raw)) return false;
  if (raw.size() > kMaxModelLineBytes) {
    refuse_line(ERRMODLOAD, LDLINETOOLONG, static_cast<long long>(kMaxModelLineBytes));
    return false;
  }
  // A NUL would end up inside a name or a text, where no one can type it.
  if (raw.find('\0') != std::string_view::npos) {
    refuse_line(ERRMODLOAD, LDNULBYTE);
    return false;
  }
  text.assign(raw.substr(0, kRecordLine + 1));
  return true;
}

// The same cut to 255 characters, as every line but a record line is taken.
bool ModelReader::next_line(DGLSTYPE& line) {
  std::string text;
  const bool any = next_line(text);
  line = text;
  return any;
}

void ModelReader::bad_line(LOADDETAIL detail, long long number) {
  if (bad_line_ || code_ != ERROK) return;
  bad_line_ = true;
  place_.line = lines_->number();
  place_.detail = detail;
  place_.number1 = number;
}

void ModelReader::refuse_line(MSGCODE code, LOADDETAIL detail, long long number) {
  if (code_ != ERROK) return;
  code_ = code;
  place_.line = lines_->number();
  place_.detail = detail;
  place_.number1 = number;
}

void ModelReader::release_model_records() {
  for (auto& p : m_.CSPTAB) PUTCSPTR(zv_.HEAP, p);
  for (auto& v : m_.VDESCR) PUTRANDPTR(zv_.HEAP, v.RANDPTR);
  for (auto& c : m_.CONDTAB) PUTCOND(zv_.HEAP, c);
  for (auto& r : m_.VSTATETAB) PUTVSTATEREC(zv_.HEAP, r);
  for (auto& r : m_.EQSTATETAB) PUTEQSTATEREC(zv_.HEAP, r);
}

MSGCODE ModelReader::load(std::string_view BYTES) {
  LineSource lines(BYTES);
  lines_ = &lines;
  MSGCODE code = read_lines(BYTES);
  lines_ = nullptr;
  if (code == ERROK) code = compile();
  if (code != ERROK) return code;
  if (loop_read_ && loop_.REF >= m_.NOFVAR) {
    place_.line = loop_line_number_;
    place_.detail = LDLOOPNOVAR;
    return ERRLOPINVVALUES;  // a loop on no variable
  }
  take_start_values();
  const MSGCODE policy = check_policy();
  return window_code_ != ERROK ? window_code_ : policy;
}

MSGCODE ModelReader::read_lines(std::string_view BYTES) {
  DGLSTYPE line;
  if (!next_line(line)) {
    if (code_ != ERROK) return code_;
    place_.detail = LDEMPTYFILE;
    return ERRNOMODEL;
  }
  if (line.size() < 2 || line[0] != 'Z' || line[1] != 'o') {
    place_.line = 1;
    place_.detail = BYTES.empty() ? LDEMPTYFILE : LDNOHEADER;
    return ERRNOMODEL;
  }
  if (!next_line(line)) {
    if (code_ == ERROK) refuse_line(ERRMODLOAD, LDMISSINGSEP, 0);
    return code_;
  }
  m_.MNAME = line;
  std::string raw;
  while (code_ == ERROK && !bad_line_ && next_line(raw)) handle(raw);
  if (code_ != ERROK) return code_;
  if (bad_line_) return ERRMODLOAD;
  // A file that ends before its window section has lost lines.
  if (state_ != INPOS) {
    place_.line = lines_->number();
    place_.detail = LDMISSINGSEP;
    place_.number1 = separators_;
    return ERRMODLOAD;
  }
  return ERROK;
}

void ModelReader::handle(const std::string& raw) {
  const DGLSTYPE line = raw;
  const bool separator = line == MODSEPARATOR;
  if (separator) ++separators_;
  switch (state_) {
    case INDGL:
      if (separator) {
        state_ = INSVAL;
        equations_ = line_index_;
        line_index_ = -1;  // the first start value line gets index 0
      } else {
        equation_line(line);
      }
      break;
    case INSVAL:
      if (separator) {
        state_ = INSIMOPT;
        start_values_ = line_index_;
      } else {
        start_value_line(line);
      }
      break;
    case INSIMOPT:
      if (separator) {
        state_ = INREC;
        if (!options_read_) bad_line(LDOPTIONLINES);
      } else {
        option_lines(line);
      }
      break;
    case INREC:
      if (separator) {
        state_ = INCOND;
        slot_ = 0;
      } else {
        record_index_line(line);
      }
      break;
    case INCOND:
      if (separator) {
        state_ = INVSTATES;
        slot_ = 0;
      } else {
        condition_line(raw);
      }
      break;
    case INVSTATES:
      if (separator) {
        state_ = INGSTATES;
        slot_ = 0;  // the equation changes fill their own table from its start
      } else {
        value_change_line(raw);
      }
      break;
    case INGSTATES:
      if (separator) {
        state_ = INPOS;
        slot_ = 1;
      } else {
        equation_change_line(raw);
      }
      break;
    case INPOS:
      // Eight separators shift every section: the model read would not be the one saved.
      if (separator) {
        refuse_line(ERRMODLOAD, LDEXTRASEP);
      } else {
        window_line(line);
      }
      break;
  }
  ++line_index_;
}

void ModelReader::equation_line(const DGLSTYPE& line) {
  if (line_index_ > max_dgl_) return refuse_line(ERRNOMODEL, LDTOOMANYEQ, max_dgl_ + 1);
  m_.DGLTAB[line_index_] = line;
  equation_lines_[line_index_] = lines_->number();
}

void ModelReader::start_value_line(const DGLSTYPE& line) {
  if (line_index_ > max_var_) return refuse_line(ERRNOMODEL, LDTOOMANYVAL, max_var_ + 1);
  if (loop_line(line) || random_line(line)) return;
  number_line(line, entries_[line_index_].dig);
}

// True when LINE is a loop text (handled, or refused with 107 or 109).
bool ModelReader::loop_line(const DGLSTYPE& line) {
  LOOPDESCR l = loop_;
  bool err = false;
  if (!STRLOOPP(line, l, err)) return false;
  if (loop_read_) {
    refuse_line(ERRTWOPARLOOP, LDNONE);
  } else if (err) {
    refuse_line(ERRLOPINVVALUES, LDNONE);
  } else {
    loop_ = l;
    loop_.ON = true;
    loop_.REF = static_cast<std::int16_t>(line_index_);
    loop_read_ = true;
    loop_line_number_ = lines_->number();
  }
  return true;
}

// True when LINE is a random text (handled, or refused with 123 or 104).
bool ModelReader::random_line(const DGLSTYPE& line) {
  RANDDESCRPTR p = nullptr;
  MSGCODE err = ERROK;
  if (!STRRAND(zv_.HEAP, line, p, err)) return false;
  if (err != ERROK) {
    PUTRANDPTR(zv_.HEAP, p);
    refuse_line(err == ERRNOMEM ? ERRNOMEM : ERRINVRANDRANGE, LDNONE);
    return true;
  }
  entries_[line_index_].rand = p;
  entries_[line_index_].dig = NORMALVKNK;
  return true;
}

// Reads LINE as a number in its typed style into D; false (and the line marked
// bad) when it is none.
bool ModelReader::number_line(const DGLSTYPE& line, DIGDOUBLE& d) {
  double v = 0.0;
  MSGCODE res = ERROK;
  MYVAL(line, v, res);
  if (res != ERROK) {
    bad_line(LDNOTANUMBER);
    return false;
  }
  VKNK(STRIP(line), d);
  d.DIG = v;
  return true;
}

void ModelReader::option_lines(const DGLSTYPE& first) {
  DIGDOUBLE* fields[] = {&options_.TSTART,  &options_.TEND, &options_.TSTEP,   &options_.MINSTEP,
                         &options_.MAXSTEP, &options_.STEP, &options_.ERRRANGE};
  // A second set of options is as damaged as a missing one.
  if (options_read_) return bad_line(LDOPTIONLINES);
  if (!number_line(first, *fields[0])) return;
  DGLSTYPE line;
  for (std::size_t k = 1; k < std::size(fields); ++k) {
    if (!next_line(line)) {
      if (code_ == ERROK) bad_line(LDOPTIONLINES);
      return;
    }
    if (line == MODSEPARATOR) return bad_line(LDOPTIONLINES);
    if (!number_line(line, *fields[k])) return;
  }
  options_.SCOUNT = 0;
  options_read_ = true;
}

void ModelReader::record_index_line(const DGLSTYPE& line) {
  int k = -1;
  if (!read_integer(STR32(line).view(), k) || k < 0 || k > max_var_)
    return bad_line(LDBADRECINDEX, max_var_);
  recorded_[k] = true;
}

void ModelReader::condition_line(std::string_view line) {
  if (slot_ > MAXCOND) return refuse_line(ERRNOMODEL, LDTOOMANYPOL, MAXCOND + 1);
  CONDPTRTYPE c = GETCOND(zv_.HEAP);
  if (!c) return refuse_line(ERRNOMEM, LDNONE);
  DGLSTYPE name;
  split_record(line, name, c->CSTR);
  // A name cut to its length may end in a blank, which a save would not keep.
  c->NAME = STRIP(std::string_view(name.str()).substr(0, decltype(c->NAME)::kCapacity));
  m_.CONDTAB[slot_++] = c;
}

void ModelReader::value_change_line(std::string_view line) {
  if (slot_ > MAXVSTATE) return refuse_line(ERRNOMODEL, LDTOOMANYPOL, MAXVSTATE + 1);
  VSTATERECPTRTYPE r = GETVSTATEREC(zv_.HEAP);
  if (!r) return refuse_line(ERRNOMEM, LDNONE);
  split_record(line, r->CHAIN, r->STATES);
  // A record without a trigger is never written back: taking it would make the
  // model on screen differ from the one saved.
  if (r->CHAIN.empty()) return PUTVSTATEREC(zv_.HEAP, r);
  m_.VSTATETAB[slot_++] = r;
}

void ModelReader::equation_change_line(std::string_view line) {
  if (slot_ > MAXEQSTATE) return refuse_line(ERRNOMODEL, LDTOOMANYPOL, MAXEQSTATE + 1);
  EQSTATERECPTRTYPE r = GETEQSTATEREC(zv_.HEAP);
  if (!r) return refuse_line(ERRNOMEM, LDNONE);
  split_record(line, r->CHAIN, r->STATES);
  if (r->CHAIN.empty()) return PUTEQSTATEREC(zv_.HEAP, r);  // never written back either
  m_.EQSTATETAB[slot_++] = r;
}

// Window lines beyond the seventh are passed over; a damaged one is remembered
// and the reading goes on.
void ModelReader::window_line(const DGLSTYPE& line) {
  if (slot_ > 7) return;
  WINDESCRTYPE& w = m_.WINTAB[slot_++];
  MSGCODE code = ERROK;
  BUILDWINPOS(code, line, w);
  if (code == ERROK && (w.WMODE < WASOPEN || w.WMODE > WASFULL)) code = kWinPosBadMode;
  if (window_code_ == ERROK && code != ERROK) {
    window_code_ = code;
    place_.line = lines_->number();
    place_.detail = code == kWinPosBadMode ? LDWINMODE : LDWINFIELD;
  }
}

MSGCODE ModelReader::compile() {
  for (int i = 0; i < equations_; ++i) {
    if (STRIP(m_.DGLTAB[i]).empty()) {
      // Compiling stops at the first empty text; the equations after it would be lost.
      zv_.GDGL = static_cast<std::int16_t>(i);
      place_.equation = i;
      place_.line = equation_lines_[i];
      return PASEMPTYLINE;
    }
  }
  const BuildOutcome out = build_model(zv_, m_);
  if (out.code == ERROK) return ERROK;
  if (out.equation >= 0) {
    zv_.GDGL = out.equation;
    place_.equation = out.equation;
    place_.line = equation_lines_[out.equation];
    if (out.result > 0) place_.position = out.result;
  }
  return out.code;
}

// Start values by sorted index: line i of the start section belongs to the
// variable with index i, as the writer wrote them in that order.
void ModelReader::take_start_values() {
  for (int i = 0; i < m_.NOFVAR; ++i) {
    VARDESCRTYPE& v = m_.VDESCR[i];
    StartEntry& e = entries_[i];
    v.VDEFINED = true;
    v.REC = recorded_[i];
    if (loop_read_ && i == loop_.REF) {
      v.VATTR = ALOOP;
      v.VSTART = loop_.LSTART;
    } else if (e.rand) {
      v.RANDPTR = e.rand;
      e.rand = nullptr;
      v.VATTR = ARAND;
      v.VSTART = e.dig;
      v.VSTART.DIG = DISPATCHRANDOM(zv_, v.RANDPTR);
    } else {
      v.VATTR = ANORMAL;
      v.VSTART = e.dig;
    }
    m_.SVECTOR[i] = v.VSTART.DIG;
  }
  std::copy(std::begin(m_.SVECTOR), std::end(m_.SVECTOR), std::begin(m_.MYVEC));
}

// 165 when the policy read from the file does not check; GRESNAME names the culprit.
// A check that ran out of memory says nothing of the policy: the load fails with 104.
MSGCODE ModelReader::check_policy() {
  zv_.GMOD = &m_;
  zv_.GERROR = ERROK;
  const bool ok = CHECKALLCONDS(zv_, m_.CONDTAB) == -1 &&
                  CHECKALLVSTATES(zv_, m_.VSTATETAB) == -1 &&
                  CHECKALLEQSTATES(zv_, m_.EQSTATETAB) == -1;
  if (ok) return ERROK;
  return zv_.GERROR == ERRNOMEM ? ERRNOMEM : IFNOTSTABIL;
}

// ---- Clipboard text ---------------------------------------------------------------

// TEXT padded on the right with blanks to WIDTH.
std::string padded(std::string_view text, std::size_t width) {
  std::string r(text);
  if (r.size() < width) r.append(width - r.size(), ' ');
  return r;
}

// I right-aligned in 2 characters.
std::string index2(int i) { return (i < 10 ? " " : "") + std::to_string(i); }

// Appends LINE to T, first the empty line and HEADING when it is the section's first.
void section_line(std::string& t, bool& first, std::string_view heading, std::string_view line) {
  if (first) {
    t.append(kLineEnd).append(heading).append(kLineEnd);
    first = false;
  }
  t.append(line).append(kLineEnd);
}

// Lines of a policy table for the clipboard: index, name or chain, text.
template <class Table, class Field1, class Field2>
void clipboard_table(std::string& t, const Table& table, std::string_view heading, Field1 f1,
                     Field2 f2) {
  bool first = true;
  for (std::size_t i = 0; i < std::size(table); ++i) {
    if (!table[i]) continue;
    section_line(t, first, heading,
                 index2(static_cast<int>(i)) + " " + padded(f1(*table[i]), 14) +
                     " :=  " + std::string(f2(*table[i])));
  }
}

std::string clipboard_value(const DIGDOUBLE& d) {
  STR32 s(number_text(d));
  SEVENUP(s);
  return s.str();
}

std::string clipboard_text(const MODDESCR& m) {
  std::string t = STR32("Modell : " + m.MNAME.str()).str();
  t.append(kLineEnd);
  bool first = true;
  const int count = typed_equation_count(m);  // hidden equations have no text
  for (int i = 0; i < count; ++i) section_line(t, first, "Gleichungen : ", m.DGLTAB[i]);
  first = true;
  const int nofvar = std::min<int>(m.NOFVAR, MAXVAR + 1);
  for (int i = 0; i < nofvar; ++i) {
    const VARDESCRTYPE& v = m.VDESCR[i];
    section_line(t, first, "Variable : ", padded(v.NAME, 14) + " =  " + clipboard_value(v.VSTART));
  }
  clipboard_table(
      t, m.CONDTAB, "Systemzust\xe4nde : ", [](const CONDREC& c) { return c.NAME.view(); },
      [](const CONDREC& c) { return c.CSTR.view(); });
  clipboard_table(
      t, m.VSTATETAB, "Wert\xe4nderungen : ", [](const VSTATEREC& r) { return r.CHAIN.view(); },
      [](const VSTATEREC& r) { return r.STATES.view(); });
  clipboard_table(
      t, m.EQSTATETAB,
      "Gleichungs\xe4nderungen : ", [](const EQSTATEREC& r) { return r.CHAIN.view(); },
      [](const EQSTATEREC& r) { return r.STATES.view(); });
  return t;
}

}  // namespace

MSGCODE modfile_room(const MODDESCR& M) {
  if (typed_equation_count(M) > MODFILE_MAXDGL + 1) return ERRMODFILEEQ;
  if (M.NOFVAR > MODFILE_MAXVAR) return ERRMODFILEVAR;
  return ERROK;
}

void SAVEMODEL(ZVDATA& zv, std::string_view FILENAME) {
  if (const MSGCODE room = modfile_room(zv.ACTMOD); room != ERROK) {
    zv.GERROR = room;
    return;
  }
  SafeFileWriter out;
  if (!out.open(FILENAME)) {
    zv.GERROR = ERRMODSAVE;
    return;
  }
  write_model(zv, out);
  if (out.commit() != SafeCommit::DONE) zv.GERROR = ERRMODSPACE;
}

MSGCODE read_model_bytes(std::string_view FILENAME, std::string& BYTES, FaultPlace& PLACE) {
  BYTES.clear();
  // Not blocking in open: a FIFO with no writer would hold the command for ever.
  const int fd = ::open(std::string(FILENAME).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) PLACE.reason = std::strerror(errno);
    return ERRNOFILE;
  }
  const auto fail = [&](MSGCODE code, LOADDETAIL detail, int why) {
    ::close(fd);
    BYTES.clear();
    PLACE.detail = detail;
    if (detail == LDFILETOOBIG) PLACE.number1 = static_cast<long long>(kMaxModelFileBytes);
    if (why != 0) PLACE.reason = std::strerror(why);
    return code;
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(ERRMODLOAD, LDNONE, errno);
  if (S_ISDIR(st.st_mode)) return fail(ERRMODLOAD, LDNONE, EISDIR);
  if (S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) > kMaxModelFileBytes)
    return fail(ERRMODLOAD, LDFILETOOBIG, 0);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(ERRMODLOAD, LDNONE, errno);
    if (n == 0) break;
    // A device such as /dev/zero never ends: the bound ends it.
    if (BYTES.size() + static_cast<std::size_t>(n) > kMaxModelFileBytes)
      return fail(ERRMODLOAD, LDFILETOOBIG, 0);
    BYTES.append(chunk, static_cast<std::size_t>(n));
  }
  if (BYTES.empty() && S_ISFIFO(st.st_mode)) return fail(ERRNOMODEL, LDNOWRITER, 0);
  ::close(fd);
  return ERROK;
}

void load_model_bytes(ZVDATA& zv, std::string_view BYTES, ModelLoadInfo& INFO) {
  if (!zv.DPTR) {
    zv.GERROR = ERRMODLOAD;
    return;
  }
  MODDESCR& m = *zv.DPTR;
  INITMOD(m);
  zv.GMOD = zv.DPTR;
  // A .MOD file's room while its formulas create variables, restored for the session.
  const std::int16_t room = zv.BUILDMAXVAR;
  zv.BUILDMAXVAR = static_cast<std::int16_t>(INFO.large ? MAXVAR : MODFILE_MAXVAR);
  const auto reader_ptr = std::make_unique<ModelReader>(zv, m, INFO.large);
  ModelReader& reader = *reader_ptr;
  const MSGCODE code = reader.load(BYTES);
  zv.BUILDMAXVAR = room;
  INFO.place = reader.place();
  INFO.start_values_found = reader.start_values_found();
  const bool complete =
      code == ERROK || code == IFNOTSTABIL || code == kWinPosBadMode || code == kWinPosUnreadable;
  if (!complete) {
    reader.release_model_records();
    INITMOD(m);
  } else if (code == ERROK || code == IFNOTSTABIL) {
    // Options and loop belong to the model: they change only when it can be taken.
    zv.SDESCR = reader.options();
    // A .MOD file names no method: its model runs with England's method, the default.
    zv.GMETHOD = 0;
    zv.GABSTOL = kDefaultAbsTol;
    if (reader.has_loop()) {
      zv.LDESCR = reader.loop();
    } else {
      zv.LDESCR.ON = false;
    }
  }
  zv.GERROR = code;
}

void load_model_file(ZVDATA& zv, std::string_view FILENAME, ModelLoadInfo& INFO) {
  if (!zv.DPTR) {
    zv.GERROR = ERRMODLOAD;
    return;
  }
  std::string bytes;
  const MSGCODE code = read_model_bytes(FILENAME, bytes, INFO.place);
  if (code != ERROK) {
    // Nothing read: the model being built is empty, as after any refusal.
    INITMOD(*zv.DPTR);
    zv.GMOD = zv.DPTR;
    zv.GERROR = code;
    return;
  }
  load_model_bytes(zv, bytes, INFO);
}

void LOADMODEL(ZVDATA& zv, std::string_view FILENAME) {
  ModelLoadInfo info;
  load_model_file(zv, FILENAME, info);
}

std::string window_line_text(const WINDESCRTYPE& w) { return window_line(w); }

std::string model_file_text(const ZVDATA& zv) {
  TextLines out;
  write_model(zv, out);
  return std::move(out.text);
}

void SETMODARRAY(const MODDESCR& m, MODARRAYTYPE& MODARRAY) {
  const std::string t = clipboard_text(m);
  const std::size_t n = std::min(t.size(), sizeof MODARRAY.TAB - 1);
  std::memcpy(MODARRAY.TAB, t.data(), n);
  MODARRAY.TAB[n] = '\0';
  MODARRAY.NOFBYTES = static_cast<std::int16_t>(n + 1);
}

std::string_view modarray_text(const MODARRAYTYPE& MODARRAY) {
  const int n = std::clamp<int>(MODARRAY.NOFBYTES, 1, sizeof MODARRAY.TAB) - 1;
  return {MODARRAY.TAB, static_cast<std::size_t>(n)};
}

}  // namespace zv
