#include "charts/chart_export.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <ostream>
#include <string>

#include "base/numbers.h"
#include "base/safe_file.h"

namespace zv {
namespace {

// ---- Number forms, written straight into a buffer ------------------------
// The same digits as fixed_form and long_exp_form: the value's first 18
// significant digits, rounded half up from there. Done here without building
// strings because an export writes millions of values.

struct Digits18 {
  char d[18];
  int exp10 = 0;  // power of ten of d[0]
};

// First 18 significant digits of A >= 0 (finite), correctly rounded.
Digits18 digits18(double A) {
  char buf[40];
  const auto res = std::to_chars(buf, buf + sizeof buf, A, std::chars_format::scientific, 17);
  Digits18 g;
  g.d[0] = buf[0];
  std::memcpy(g.d + 1, buf + 2, 17);
  int e = 0;
  for (const char* p = buf + 21; p < res.ptr; ++p) e = e * 10 + (*p - '0');
  g.exp10 = buf[20] == '-' ? -e : e;
  return g;
}

// Digit of power of ten P ("0" beyond the 18 significant digits).
char digit_at(const Digits18& g, int p) {
  const int k = g.exp10 - p;
  return k >= 0 && k < 18 ? g.d[k] : '0';
}

// Adds one to the last of the N digits at T, carrying leftwards; T[-1] must exist.
void round_up(char* T, int N) {
  for (int i = N - 1; i >= 0; --i) {
    if (T[i] != '9') {
      ++T[i];
      return;
    }
    T[i] = '0';
  }
  ++T[-1];
}

// "NAN", "INF" or "-INF" for a value that has no digits.
std::size_t non_finite(char* OUT, double V) {
  const char* w = std::isnan(V) ? "NAN" : (V < 0 ? "-INF" : "INF");
  const std::size_t n = std::strlen(w);
  std::memcpy(OUT, w, n);
  return n;
}

// Fixed form with 10 decimals of a finite V (never shorter than width 10).
std::size_t fixed10(char* OUT, double V) {
  constexpr int kDec = 10;
  const Digits18 g = digits18(std::fabs(V));
  char t[48];
  t[0] = '0';  // room for a carry into a new leading digit
  int n = 0;
  for (int p = std::max(g.exp10, 0); p >= -kDec; --p) t[1 + n++] = digit_at(g, p);
  if (digit_at(g, -kDec - 1) >= '5') round_up(t + 1, n);
  const char* digits = t[0] == '0' ? t + 1 : t;
  const int len = t[0] == '0' ? n : n + 1;
  char* o = OUT;
  if (V < 0) *o++ = '-';
  std::memcpy(o, digits, static_cast<std::size_t>(len - kDec));
  o += len - kDec;
  *o++ = '.';
  std::memcpy(o, digits + len - kDec, kDec);
  return static_cast<std::size_t>(o + kDec - OUT);
}

// Long exponent form of a finite V: 23 characters.
std::size_t long_exp(char* OUT, double V) {
  Digits18 g = digits18(std::fabs(V));
  char m[16];
  m[0] = '0';
  std::memcpy(m + 1, g.d, 15);
  if (g.d[15] >= '5') round_up(m + 1, 15);
  const char* mant = m + 1;
  if (m[0] != '0') {  // 9.99...95 carried into a new leading digit
    mant = m;
    ++g.exp10;
  }
  if (V == 0) g.exp10 = 0;
  char* o = OUT;
  *o++ = V < 0 ? '-' : ' ';
  *o++ = mant[0];
  *o++ = '.';
  std::memcpy(o, mant + 1, 14);
  o += 14;
  *o++ = 'E';
  *o++ = g.exp10 < 0 ? '-' : '+';
  int e = std::abs(g.exp10);
  for (int i = 3; i >= 0; --i, e /= 10) o[i] = static_cast<char>('0' + e % 10);
  return 23;
}

// True when V is written in the fixed form: 1E-8 <= |V| < 1E8.
bool in_fixed_range(double V) {
  const double a = std::fabs(V);
  return a >= 1e-8 && a < 1e8;
}

// Turns every "." of the N bytes at T into ",".
void decimal_comma(char* T, std::size_t N) {
  for (std::size_t i = 0; i < N; ++i)
    if (T[i] == '.') T[i] = ',';
}

// ---- Selections -----------------------------------------------------------

// The charts of a selection with the nil entries left out, and its row count.
struct Selection {
  std::array<TABPTRTYPE, MAXCHARTS + 1> t{};
  int n = 0;
  std::int32_t rows = 1;  // M + 1: the largest chart's values, at least one row

  Selection(const TPARRAY& CTAB, std::int16_t HOWMUCH) {
    const int count = std::clamp<int>(HOWMUCH, 0, MAXCHARTS + 1);
    for (int j = 0; j < count; ++j)
      if (CTAB[j]) t[n++] = CTAB[j];
    for (int j = 0; j < n; ++j) rows = std::max(rows, chart_length(*t[j]));
  }
  // Every chart remembers NAME as the place it was exported to.
  void remember(std::string_view NAME) const {
    for (int j = 0; j < n; ++j) t[j]->FNAME = NAME;
  }
};

// ---- Output in large blocks ---------------------------------------------------

// A buffer that goes out to a sink in large blocks; after a failed block
// everything further is dropped and failed() stays true.
class BlockOut {
 public:
  explicit BlockOut(ChartSink& SINK) : sink_(SINK) {}

  // Room for N more bytes (N at most the buffer size); write, then advance().
  char* room(std::size_t N) {
    if (pos_ + N > buf_.size()) flush();
    return buf_.data() + pos_;
  }
  void advance(char* END) { pos_ = static_cast<std::size_t>(END - buf_.data()); }
  void put(std::string_view S) {
    while (!S.empty()) {
      const std::size_t n = std::min(S.size(), buf_.size() / 2);
      std::memcpy(room(n), S.data(), n);
      pos_ += n;
      S.remove_prefix(n);
    }
  }
  void put(char C) { *room(1) = C, ++pos_; }
  void line_end() { put("\r\n"); }
  // Sends what is buffered; false once anything failed.
  bool flush() {
    if (pos_ > 0 && !failed_ && !sink_.write(buf_.data(), pos_)) failed_ = true;
    pos_ = 0;
    return !failed_;
  }
  bool failed() const { return failed_; }

 private:
  ChartSink& sink_;
  std::array<char, 1 << 16> buf_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

// An export file written through a temporary beside it, which takes the file's
// name only once the whole export is in it: a failure or an interruption never
// leaves a truncated file in the place of the old one.
class FileSink final : public ChartSink {
 public:
  explicit FileSink(TemporaryWatch* WATCH) : file_(WATCH) {}
  // Starts the file NAME; false when it cannot be created.
  bool open(std::string_view NAME) { return file_.open(NAME); }
  bool write(const char* P, std::size_t N) override { return file_.write({P, N}); }
  // Completes the file; the old one is replaced only on DONE.
  SafeCommit commit() { return file_.commit(); }
  int error_number() const { return file_.error_number(); }

 private:
  SafeFileWriter file_;
};

// ---- Pieces of the formats ----------------------------------------------------

// Each chart's NAME (or INFO.TXT) followed by SEP, then the line end.
void names_line(BlockOut& OUT, const Selection& SEL, bool INFO, char SEP) {
  for (int j = 0; j < SEL.n; ++j) {
    OUT.put(INFO ? SEL.t[j]->INFO.TXT.view() : SEL.t[j]->NAME.view());
    OUT.put(SEP);
  }
  OUT.line_end();
}

// Rows 0..M: every chart's value or MISSING, each followed by SEP. False when
// writing failed; that is noticed at the end of a row at the latest.
bool table_rows(BlockOut& OUT, const Selection& SEL, bool COMMA, std::string_view MISSING,
                char SEP) {
  std::array<BlockCursor, MAXCHARTS + 1> cur;
  for (int j = 0; j < SEL.n; ++j) cur[j] = BlockCursor::values(*SEL.t[j]);
  const std::size_t most = std::max(EXPORTNUMBERMAX, MISSING.size()) + 1;
  for (std::int32_t i = 0; i < SEL.rows; ++i) {
    for (int j = 0; j < SEL.n; ++j) {
      char* p = OUT.room(most);
      double v = 0.0;
      if (cur[j].next(v)) {
        p += export_number(p, v, COMMA);
      } else {
        std::memcpy(p, MISSING.data(), MISSING.size());
        p += MISSING.size();
      }
      *p++ = SEP;
      OUT.advance(p);
    }
    OUT.line_end();
    if (OUT.failed()) return false;
  }
  return true;
}

// A count for the TSP header: right-aligned in 4 characters, wider when it has
// more digits (cutting it would give the reading program a wrong count).
std::string count_field(std::int32_t N) {
  if (N >= -999 && N <= 9999) return std::string(ISTR(static_cast<std::int16_t>(N)).view());
  return std::to_string(N);
}

// The TSP header file: counts, then every NAME in capitals.
bool tsp_header(BlockOut& OUT, const ChartExportOptions&, const Selection& SEL) {
  OUT.put("1," + count_field(SEL.n) + "," + count_field(SEL.rows) + ",2,1,1,0,0,1,\"##### \",0");
  OUT.line_end();
  OUT.put("1," + count_field(SEL.rows));
  OUT.line_end();
  for (int j = 0; j < SEL.n; ++j) {
    OUT.put(UPSTRING(SEL.t[j]->NAME.view()).view());
    OUT.line_end();
  }
  return !OUT.failed();
}

// The TSP data file: each chart's M + 1 values, one per line, "NA" when missing;
// TSP reads "." only.
bool tsp_data(BlockOut& OUT, const ChartExportOptions&, const Selection& SEL) {
  for (int j = 0; j < SEL.n; ++j) {
    BlockCursor cur = BlockCursor::values(*SEL.t[j]);
    for (std::int32_t i = 0; i < SEL.rows; ++i) {
      char* p = OUT.room(EXPORTNUMBERMAX + 2);
      double v = 0.0;
      if (cur.next(v)) {
        p += export_number(p, v, false);
      } else {
        *p++ = 'N', *p++ = 'A';
      }
      *p++ = '\r', *p++ = '\n';
      OUT.advance(p);
      if (OUT.failed()) return false;
    }
  }
  return true;
}

// One MDF chart record: ENDIND in 8 characters, NAME, INFO and every value,
// each of the last three followed by a TAB.
bool mdf_chart(BlockOut& OUT, const TABTYPE& T) {
  char head[16];
  const int end = T.PDATA ? T.ENDIND : T.STARTIND - 1;  // -1: a chart without values
  std::snprintf(head, sizeof head, "%8d", end);
  OUT.put(head);
  OUT.put(T.NAME.view());
  OUT.put('\t');
  OUT.put(T.INFO.TXT.view());
  OUT.put('\t');
  BlockCursor cur = BlockCursor::values(T);
  double v = 0.0;
  while (cur.next(v)) {
    char* p = OUT.room(EXPORTNUMBERMAX + 1);
    p += export_number(p, v, false);
    *p++ = '\t';
    OUT.advance(p);
    if (OUT.failed()) return false;
  }
  return !OUT.failed();
}

// ---- CSV ------------------------------------------------------------------------

// A CSV field: quoted, with doubled quotes, when it holds a separator, a quote
// or a line break.
void csv_field(BlockOut& OUT, std::string_view S) {
  if (S.find_first_of(",\"\r\n") == std::string_view::npos) return OUT.put(S);
  OUT.put('"');
  for (char c : S) {
    if (c == '"') OUT.put('"');
    OUT.put(c);
  }
  OUT.put('"');
}

// Shortest text that reads back to V, "." as decimal mark.
char* csv_number(char* P, double V) { return std::to_chars(P, P + 32, V).ptr; }

// The time series of the runs in a selection, each read once per row.
struct RunClocks {
  std::array<const RunTimes*, MAXCHARTS + 1> run{};
  std::array<BlockCursor, MAXCHARTS + 1> cur;
  int n = 0;

  explicit RunClocks(const Selection& SEL) {
    for (int j = 0; j < SEL.n; ++j) {
      const RunTimes* r = SEL.t[j]->times;
      if (!r || std::find(run.begin(), run.begin() + n, r) != run.begin() + n) continue;
      run[n] = r;
      cur[n++] = BlockCursor::times(*SEL.t[j]);
    }
  }
  // The time of the next row: that of the first run (in selection order) that
  // recorded one; false when none did.
  bool next(double& T) {
    bool found = false;
    for (int k = 0; k < n; ++k) {
      double t = 0.0;
      if (cur[k].next(t) && !found) T = t, found = true;
    }
    return found;
  }
};

// The whole CSV table into OUT (numbers always with "."); false when writing failed.
bool csv_table(BlockOut& OUT, const ChartExportOptions&, const Selection& SEL) {
  OUT.put("time");
  for (int j = 0; j < SEL.n; ++j) {
    OUT.put(',');
    csv_field(OUT, SEL.t[j]->NAME.view());
  }
  OUT.line_end();
  std::int32_t rows = 0;
  for (int j = 0; j < SEL.n; ++j) rows = std::max(rows, chart_length(*SEL.t[j]));
  std::array<BlockCursor, MAXCHARTS + 1> cur;
  for (int j = 0; j < SEL.n; ++j) cur[j] = BlockCursor::values(*SEL.t[j]);
  RunClocks clocks(SEL);
  for (std::int32_t i = 0; i < rows; ++i) {
    char* p = OUT.room(32);
    double v = 0.0;
    if (clocks.next(v)) p = csv_number(p, v);
    OUT.advance(p);
    for (int j = 0; j < SEL.n; ++j) {
      p = OUT.room(33);
      *p++ = ',';
      if (cur[j].next(v)) p = csv_number(p, v);
      OUT.advance(p);
    }
    OUT.line_end();
    if (OUT.failed()) return false;
  }
  return OUT.flush();
}

// ---- The formats' bodies, the same for every output ----------------------------

// The spreadsheet table: names (or an empty line), infos, rows.
bool excel_body(BlockOut& OUT, const ChartExportOptions& OPT, const Selection& SEL) {
  if (OPT.GVAR)
    names_line(OUT, SEL, false, '\t');
  else
    OUT.line_end();
  names_line(OUT, SEL, true, '\t');
  return table_rows(OUT, SEL, OPT.GCOMMA, " ", '\t');
}

// The delimited table: names and infos (or two empty lines), rows.
bool ascii_body(BlockOut& OUT, const ChartExportOptions& OPT, const Selection& SEL) {
  if (OPT.GVAR) {
    names_line(OUT, SEL, false, OPT.GVALDELIM);
    names_line(OUT, SEL, true, OPT.GVALDELIM);
  } else {
    OUT.line_end();
    OUT.line_end();
  }
  return table_rows(OUT, SEL, OPT.GCOMMA, "****", OPT.GVALDELIM);
}

// The record file: its head, then every chart, always with ".".
bool mdf_body(BlockOut& OUT, const ChartExportOptions&, const Selection& SEL) {
  std::string head = "ZORVEK1.6 /A/L/C=" + count_field(SEL.n) + "/D=09";
  head.resize(std::max<std::size_t>(head.size(), 32), ' ');
  OUT.put(head);
  for (int j = 0; j < SEL.n; ++j)
    if (!mdf_chart(OUT, *SEL.t[j])) return false;
  return true;
}

// A format's body as a writer into a sink.
template <bool (*BODY)(BlockOut&, const ChartExportOptions&, const Selection&)>
MSGCODE writer(const ChartExportOptions& OPT, ChartSink& SINK, const TPARRAY& CTAB,
               std::int16_t HOWMUCH) {
  const Selection sel(CTAB, HOWMUCH);
  BlockOut out(SINK);
  return BODY(out, OPT, sel) && out.flush() ? ERROK : CHANOSPACE;
}

// Every format, in the order of `zorvek run --format`'s help. A new format is one
// line here and its body above.
constexpr ExportFormat kExportFormats[] = {
    {"csv", CHUNDEF, "", ExportNeeds::SINK, writer<csv_table>, nullptr},
    {"excel", CHEXCEL, "*.xls", ExportNeeds::SINK, writer<excel_body>, nullptr},
    {"tsp", CHTSP, "*.h", ExportNeeds::FILE_NAME, writer<tsp_data>, writer<tsp_header>},
    {"ascii", CHASCII, "*.txt", ExportNeeds::SINK, writer<ascii_body>, nullptr},
    {"mdf", CHMDF, "*.mdf", ExportNeeds::SINK, writer<mdf_body>, nullptr},
};

// Names and dialog choices are unique. (Whether a function pointer is null is no
// constant expression under the sanitizers: the writers are checked by the tests.)
constexpr bool table_is_sound() {
  for (std::size_t i = 0; i < std::size(kExportFormats); ++i) {
    const ExportFormat& f = kExportFormats[i];
    for (std::size_t j = 0; j < i; ++j) {
      if (kExportFormats[j].name == f.name) return false;
      if (f.mode != CHUNDEF && kExportFormats[j].mode == f.mode) return false;
    }
  }
  return true;
}
static_assert(table_is_sound());

// How one file of an export is written: who watches its temporary, where a
// failure is told, and the codes of its failures.
struct FileJob {
  TemporaryWatch* watch;
  ExportTrouble* trouble;
  MSGCODE fail_write;  // a write failed
  MSGCODE fail_close;  // closing or renaming failed
};

// CODE for a failure of the file NAME, told to the trouble report (if any) with the
// system's error number.
MSGCODE failed(const FileJob& JOB, MSGCODE CODE, std::string_view NAME, int REASON) {
  if (JOB.trouble) *JOB.trouble = ExportTrouble{std::string(NAME), REASON};
  return CODE;
}

// Writes with WRITE into the file NAME; with REMEMBER every exported chart
// remembers NAME once the file is open. ERROK, CHAOPENERROR when the file cannot
// be created, else the job's code for a failed write or close.
MSGCODE write_file(ChartWriter WRITE, const ChartExportOptions& OPT, std::string_view NAME,
                   const TPARRAY& CTAB, std::int16_t HOWMUCH, bool REMEMBER, const FileJob& JOB) {
  FileSink f(JOB.watch);
  if (!f.open(NAME)) return failed(JOB, CHAOPENERROR, NAME, f.error_number());
  if (REMEMBER) Selection(CTAB, HOWMUCH).remember(NAME);
  if (WRITE(OPT, f, CTAB, HOWMUCH) != ERROK)
    return failed(JOB, JOB.fail_write, NAME, f.error_number());  // the temporary goes with f
  switch (f.commit()) {
    case SafeCommit::DONE:
      return ERROK;
    case SafeCommit::WRITE_FAILED:
      return failed(JOB, JOB.fail_write, NAME, f.error_number());
    case SafeCommit::CLOSE_FAILED:
      break;
  }
  return failed(JOB, JOB.fail_close, NAME, f.error_number());
}

// A FILE_NAME format: the header to the name without extension + ".H", then the
// data to the name without extension, which the charts remember once the header
// file was created.
MSGCODE export_file_pair(const ExportFormat& F, const ChartExportOptions& OPT,
                         std::string_view FNAME, const TPARRAY& CTAB, std::int16_t HOWMUCH,
                         TemporaryWatch* WATCH, ExportTrouble* TROUBLE) {
  const std::string base(tsp_base_name(FNAME));
  const MSGCODE code = write_file(F.header, OPT, base + ".H", CTAB, HOWMUCH, false,
                                  {WATCH, TROUBLE, CHAHEADERFILE, CHAHEADERFILE});
  if (code == ERROK || code == CHAHEADERFILE) Selection(CTAB, HOWMUCH).remember(base);
  if (code != ERROK) return code;
  return write_file(F.write, OPT, base, CTAB, HOWMUCH, true,
                    {WATCH, TROUBLE, CHANOSPACE, CHANOTCLOSED});
}

// The exporter of the save dialog's choice MODE: GERROR set on failure only.
void export_as(CHIOMODETYPE MODE, const ChartExportOptions& OPT, MSGCODE& GERROR,
               std::string_view FNAME, const TPARRAY& CTAB, std::int16_t HOWMUCH) {
  const MSGCODE code = export_charts_to_file(*export_format_of(MODE), OPT, FNAME, CTAB, HOWMUCH);
  if (code != ERROK) GERROR = code;
}

}  // namespace

void set_delim_comma(ChartExportOptions& OPT, bool ON) {
  OPT.GDELIMCOMMA = ON;
  OPT.GVALDELIM = ON ? ',' : '\t';
}

std::size_t export_number(char* OUT, double V, bool COMMA) {
  if (!std::isfinite(V)) return non_finite(OUT, V);
  const std::size_t n = in_fixed_range(V) ? fixed10(OUT, V) : long_exp(OUT, V);
  if (COMMA) decimal_comma(OUT, n);
  return n;
}

std::size_t clipboard_number(char* OUT, double V, bool COMMA) {
  if (!std::isfinite(V)) return non_finite(OUT, V);
  std::size_t n;
  if (V == 0) {
    std::memcpy(OUT, "0.0", 3);
    n = 3;
  } else if (in_fixed_range(V)) {
    n = fixed10(OUT, V);
    while (OUT[n - 1] == '0') --n;
    if (OUT[n - 1] == '.') OUT[n++] = '0';
  } else {
    n = long_exp(OUT, V);
  }
  if (COMMA) decimal_comma(OUT, n);
  return n;
}

std::string_view tsp_base_name(std::string_view FNAME) {
  const std::size_t slash = FNAME.find_last_of("/\\");
  const std::size_t from = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = FNAME.rfind('.');
  if (dot == std::string_view::npos || dot < from) return FNAME;
  return FNAME.substr(0, dot);
}

std::span<const ExportFormat> export_formats() { return kExportFormats; }

const ExportFormat* export_format_named(std::string_view NAME) {
  for (const ExportFormat& f : kExportFormats)
    if (f.name == NAME) return &f;
  return nullptr;
}

const ExportFormat* export_format_of(CHIOMODETYPE MODE) {
  if (MODE == CHUNDEF) return nullptr;
  for (const ExportFormat& f : kExportFormats)
    if (f.mode == MODE) return &f;
  return nullptr;
}

MSGCODE export_charts_to_file(const ExportFormat& F, const ChartExportOptions& OPT,
                              std::string_view FNAME, const TPARRAY& CTAB, std::int16_t HOWMUCH,
                              TemporaryWatch* WATCH, ExportTrouble* TROUBLE) {
  if (F.needs == ExportNeeds::FILE_NAME)
    return export_file_pair(F, OPT, FNAME, CTAB, HOWMUCH, WATCH, TROUBLE);
  return write_file(F.write, OPT, FNAME, CTAB, HOWMUCH, true,
                    {WATCH, TROUBLE, CHANOSPACE, CHANOTCLOSED});
}

std::vector<std::string> export_file_names(const ExportFormat& F, std::string_view FNAME) {
  if (F.needs != ExportNeeds::FILE_NAME) return {std::string(FNAME)};
  const std::string base(tsp_base_name(FNAME));
  return {base + ".H", base};
}

void CHARTTOFILEEXCEL(const ChartExportOptions& OPT, MSGCODE& GERROR, std::string_view FNAME,
                      const TPARRAY& CTAB, std::int16_t HOWMUCH) {
  export_as(CHEXCEL, OPT, GERROR, FNAME, CTAB, HOWMUCH);
}

void CHARTTOFILETSP(const ChartExportOptions& OPT, MSGCODE& GERROR, std::string_view FNAME,
                    const TPARRAY& CTAB, std::int16_t HOWMUCH) {
  export_as(CHTSP, OPT, GERROR, FNAME, CTAB, HOWMUCH);
}

void CHARTTOFILEASCII(const ChartExportOptions& OPT, MSGCODE& GERROR, std::string_view FNAME,
                      const TPARRAY& CTAB, std::int16_t HOWMUCH) {
  export_as(CHASCII, OPT, GERROR, FNAME, CTAB, HOWMUCH);
}

void CHARTTOFILEMDF(const ChartExportOptions& OPT, MSGCODE& GERROR, std::string_view FNAME,
                    const TPARRAY& CTAB, std::int16_t HOWMUCH) {
  export_as(CHMDF, OPT, GERROR, FNAME, CTAB, HOWMUCH);
}

bool StreamSink::write(const char* P, std::size_t N) {
  out_.write(P, static_cast<std::streamsize>(N));
  return static_cast<bool>(out_);
}

MSGCODE write_charts_csv(std::ostream& OUT, const TPARRAY& CTAB, std::int16_t HOWMUCH) {
  StreamSink sink(OUT);
  return export_format_named("csv")->write(ChartExportOptions{}, sink, CTAB, HOWMUCH);
}

MSGCODE write_charts_csv_file(std::string_view FNAME, const TPARRAY& CTAB, std::int16_t HOWMUCH) {
  return export_charts_to_file(*export_format_named("csv"), ChartExportOptions{}, FNAME, CTAB,
                               HOWMUCH);
}

}  // namespace zv
