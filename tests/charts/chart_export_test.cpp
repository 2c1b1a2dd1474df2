/*
 * Tests the chart exporters: the two number forms, the four file formats against golden files, the
 * format table shared by dialog and command line, writing to an in-memory sink, failure codes with
 * the failing file and errno, and CSV output with run times. The fixtures build charts in a
 * ChartStore over a test Heap and write into a temporary folder. File exports record the file name
 * in each chart's FNAME, while sinks and streams leave it unchanged, and many tests check this.
 */
#include "charts/chart_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "base/safe_file.h"
#include "charts/chart_test_util.h"
#include "common/file_size_limit.h"

namespace zv {
namespace {

using testing::add_chart;
using testing::counting;
using testing::golden;
using testing::read_bytes;
using testing::selection;
using testing::TempDir;

std::string export_text(double v, bool comma = false) {
  // The buffer holds the widest form plus one; the returned length bounds the string, so no
  // terminator is relied on.
  char buf[EXPORTNUMBERMAX + 1];
  return std::string(buf, export_number(buf, v, comma));
}

std::string clipboard_text(double v, bool comma = false) {
  // The same wrapper for the clipboard form.
  char buf[EXPORTNUMBERMAX + 1];
  return std::string(buf, clipboard_number(buf, v, comma));
}

// ---- Number forms -------------------------------------------------------------

TEST(ExportNumber, FormsAndBounds) {
  // Fixed form with ten decimals applies when 1e-8 <= |v| < 1e8. Other values take the exponent
  // form: a sign or a space, fourteen decimals and a four-digit exponent. For example,
  // 9.999999999999999e20 rounds up at the fourteenth decimal and carries into exponent 21; NaN and
  // infinities are spelled out.
  const struct {
    double v;
    bool comma;
    const char* want;
  } cases[] = {
      {3.5, false, "3.5000000000"},
      {-1234.5678, false, "-1234.5678000000"},
      {0.0, false, " 0.00000000000000E+0000"},
      {-2.5e9, false, "-2.50000000000000E+0009"},
      {1e8, false, " 1.00000000000000E+0008"},      // upper bound is exclusive
      {99999999.99, false, "99999999.9899999946"},  // 18 digits of the double
      {1e-8, false, "0.0000000100"},                // lower bound is inclusive
      {-1e-8, false, "-0.0000000100"},
      {9.9e-9, false, " 9.90000000000000E-0009"},
      {1e-300, false, " 1.00000000000000E-0300"},
      {3.5, true, "3,5000000000"},
      {1e10, true, " 1,00000000000000E+0010"},
      {0.99999999999, false, "1.0000000000"},  // carry into a new leading digit
      {9.999999999999999e20, false, " 1.00000000000000E+0021"},
      {std::numeric_limits<double>::quiet_NaN(), false, "NAN"},
      {std::numeric_limits<double>::infinity(), false, "INF"},
      {-std::numeric_limits<double>::infinity(), true, "-INF"},
  };
  for (const auto& k : cases) EXPECT_EQ(export_text(k.v, k.comma), k.want) << k.v;
}

TEST(ClipboardNumber, FormsAndBounds) {
  // The clipboard form uses the same bounds, but fixed values drop trailing zeros down to one
  // decimal (2.0 stays "2.0"), and zero of either sign is "0.0".
  const struct {
    double v;
    bool comma;
    const char* want;
  } cases[] = {
      {0.0, false, "0.0"},
      {-0.0, false, "0.0"},
      {1.5, false, "1.5"},
      {2.0, false, "2.0"},
      {-0.125, false, "-0.125"},
      {0.25, true, "0,25"},
      {1e-8, false, "0.00000001"},
      {1e9, false, " 1.00000000000000E+0009"},
      {1e-9, false, " 1.00000000000000E-0009"},
      {-2.5e9, true, "-2,50000000000000E+0009"},
  };
  for (const auto& k : cases) EXPECT_EQ(clipboard_text(k.v, k.comma), k.want) << k.v;
}

// The exporters write numbers without building strings; they must agree with the
// program's number forms digit for digit.
TEST(ExportNumber, AgreesWithTheNumberForms) {
  // The values are hand-picked edges (4.35, the largest double, the smallest subnormal), random
  // mantissas from 10^-12 to 10^12 with alternating sign, any finite bit pattern, and values with
  // four decimals.
  std::mt19937_64 rng(20261212);
  std::uniform_real_distribution<double> mant(1.0, 10.0);
  std::uniform_int_distribution<int> expo(-12, 12);
  std::vector<double> values = {0.5,  0.05, 123456.7890123455,      1.00000000005, 0.00000000995,
                                4.35, 1e15, 1.7976931348623157e308, 5e-324};
  for (int i = 0; i < 20000; ++i) {
    values.push_back(mant(rng) * std::pow(10.0, expo(rng)) * (i % 2 ? -1 : 1));
    // 64 random bits are reinterpreted as a double; non-finite patterns are dropped.
    std::uint64_t bits = rng();
    double any;
    std::memcpy(&any, &bits, sizeof any);
    if (std::isfinite(any)) values.push_back(any);
    values.push_back(std::round(mant(rng) * 1e6) / 1e4);  // few decimals, like typed values
  }
  for (double v : values) {
    const double a = std::fabs(v);
    // The same fixed/exponent split as the one the FormsAndBounds cases show, rebuilt from the
    // program's general number forms.
    const bool fixed = a >= 1e-8 && a < 1e8;
    const std::string want = fixed ? fixed_form(v, 10, 10) : long_exp_form(v);
    ASSERT_EQ(export_text(v), want) << v;
    // Zero is special-cased, as ClipboardNumber shows for 0.0 and -0.0; fixed values go through
    // STRIPZEROS.
    const std::string clip =
        v == 0 ? "0.0" : (fixed ? STRIPZEROS(fixed_form(v, 10, 10)).str() : long_exp_form(v));
    ASSERT_EQ(clipboard_text(v), clip) << v;
  }
}

// ---- The four formats -----------------------------------------------------------

// Two charts of 3 and 5 values, as the golden files hold them.
class ChartExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.ok());
    // a has 3 values and b has 5. b's values sit on both bounds of the fixed form (1e8, 1e-8), and
    // its description holds a non-ASCII byte, so the golden files cover both number forms and
    // byte-exact text.
    a = add_chart(cs, "A", {3.5, 1e10, -0.125}, "k 0.500");
    b = add_chart(cs, "Bvar:1", {0.0, 1e8, 1e-8, -1234.5678, -2.5e9}, "H\xf6he");
    ASSERT_TRUE(a && b);
    sel = selection({a, b});
  }

  Heap heap;
  ChartStore cs{heap};
  TempDir dir;
  TABPTRTYPE a = nullptr, b = nullptr;
  TPARRAY sel;
  ChartExportOptions opt;
  MSGCODE err = ERROK;
};

// Default options are checked first, then GVAR and GCOMMA off; the second call overwrites the same
// file. Both charts name the .xls file.
TEST_F(ChartExportTest, ExcelMatchesGoldenFiles) {
  const std::string f = dir.file("two.xls");
  CHARTTOFILEEXCEL(opt, err, f, sel, 2);
  EXPECT_EQ(err, ERROK);
  EXPECT_EQ(read_bytes(f), golden("two_charts.xls"));
  EXPECT_EQ(a->FNAME.str(), f);
  EXPECT_EQ(b->FNAME.str(), f);

  opt.GVAR = false;
  opt.GCOMMA = false;
  CHARTTOFILEEXCEL(opt, err, f, sel, 2);  // replaces the file
  EXPECT_EQ(err, ERROK);
  EXPECT_EQ(read_bytes(f), golden("two_charts_novar.xls"));
}

TEST_F(ChartExportTest, AsciiMatchesGoldenFiles) {
  const struct {
    bool var, comma, delim_comma;
    const char* golden_name;
  } cases[] = {{true, true, false, "two_charts.txt"},
               {true, true, true, "two_charts_commas.txt"},
               {false, false, false, "two_charts_novar.txt"}};
  for (const auto& k : cases) {
    opt.GVAR = k.var;
    opt.GCOMMA = k.comma;
    // The column separator is switched independently of the decimal comma, so the cases separate
    // the two settings.
    set_delim_comma(opt, k.delim_comma);
    const std::string f = dir.file(k.golden_name);
    CHARTTOFILEASCII(opt, err, f, sel, 2);
    EXPECT_EQ(err, ERROK);
    EXPECT_EQ(read_bytes(f), golden(k.golden_name)) << k.golden_name;
  }
}

TEST_F(ChartExportTest, TspWritesHeaderAndDataWithoutDecimalComma) {
  // GCOMMA is on by default, yet the TSP output matches goldens written without a decimal comma.
  // The name "two_charts.dat" loses its extension for the data file and gets ".H" for the header,
  // and FNAME holds the data file.
  ASSERT_TRUE(opt.GCOMMA);
  const std::string f = dir.file("two_charts.dat");
  CHARTTOFILETSP(opt, err, f, sel, 2);
  EXPECT_EQ(err, ERROK);
  EXPECT_EQ(read_bytes(dir.file("two_charts.H")), golden("two_charts.H"));
  EXPECT_EQ(read_bytes(dir.file("two_charts")), golden("two_charts"));
  EXPECT_EQ(a->FNAME.str(), dir.file("two_charts"));
}

TEST_F(ChartExportTest, MdfMatchesGoldenFile) {
  const std::string f = dir.file("two.mdf");
  CHARTTOFILEMDF(opt, err, f, sel, 2);
  EXPECT_EQ(err, ERROK);
  EXPECT_EQ(read_bytes(f), golden("two_charts.mdf"));
}

// A sink that keeps what it is given, or refuses everything after LIMIT bytes.
class StringSink : public ChartSink {
 public:
  // The default limit SIZE_MAX leaves the sink unbounded; a write that would pass the limit is
  // refused whole, with nothing appended.
  explicit StringSink(std::size_t limit = SIZE_MAX) : limit_(limit) {}
  bool write(const char* P, std::size_t N) override {
    if (bytes.size() + N > limit_) return false;
    bytes.append(P, N);
    return true;
  }
  std::string bytes;

 private:
  std::size_t limit_;
};

// Each format's write() is compared with the golden file of its file export; for TSP that is the
// data file alone, without the header.
TEST_F(ChartExportTest, EveryFormatWritesToASinkWhatItsFileHolds) {
  const struct {
    const char* format;
    const char* golden_name;
  } cases[] = {{"excel", "two_charts.xls"},
               {"ascii", "two_charts.txt"},
               {"mdf", "two_charts.mdf"},
               {"tsp", "two_charts"}};
  const std::string before = a->FNAME.str();
  for (const auto& k : cases) {
    const ExportFormat* f = export_format_named(k.format);
    ASSERT_NE(f, nullptr) << k.format;
    StringSink sink;
    EXPECT_EQ(f->write(opt, sink, sel, 2), ERROK) << k.golden_name;
    EXPECT_EQ(sink.bytes, golden(k.golden_name)) << k.golden_name;
  }
  // A sink is no file: the charts keep the file they were exported to before.
  EXPECT_EQ(a->FNAME.str(), before);
}

TEST_F(ChartExportTest, ASinkThatFailsIsReportedAsNoSpace) {
  // A 10-byte limit makes an early write fail, and the writer reports it with the same code as a
  // full disk.
  StringSink sink(10);
  EXPECT_EQ(export_format_named("excel")->write(opt, sink, sel, 2), CHANOSPACE);
}

// The desktop finds a format by its dialog choice, the batch front end by its
// name; both reach the same line, and each line's file is what its writer gives
// a sink (a FILE_NAME format: its data file, with the header beside it).
TEST_F(ChartExportTest, TheFormatTableServesDialogAndCommandLineAlike) {
  const struct {
    CHIOMODETYPE mode;
    const char* name;
    const char* pattern;
  } cases[] = {{CHEXCEL, "excel", "*.xls"},
               {CHTSP, "tsp", "*.h"},
               {CHASCII, "ascii", "*.txt"},
               {CHMDF, "mdf", "*.mdf"}};
  // The dialog mode and the command-line name must lead to the very same table entry, with the
  // file pattern the dialog shows.
  for (const auto& k : cases) {
    const ExportFormat* f = export_format_of(k.mode);
    ASSERT_NE(f, nullptr) << k.name;
    EXPECT_EQ(f, export_format_named(k.name));
    EXPECT_EQ(f->pattern, k.pattern);
  }
  // An undefined mode and an unknown name both give null.
  EXPECT_EQ(export_format_of(CHUNDEF), nullptr);
  EXPECT_EQ(export_format_named("pdf"), nullptr);

  // Each format is exported to "t.<name>". The data file is then compared with the writer's sink
  // output; for FILE_NAME formats the extension is dropped (data "t") and "t.H" is compared with
  // the header writer's output.
  for (const ExportFormat& f : export_formats()) {
    const std::string name(f.name);
    ASSERT_NE(f.write, nullptr) << name;
    // A header is written exactly by the formats that need a file name.
    ASSERT_EQ(f.header != nullptr, f.needs == ExportNeeds::FILE_NAME) << name;
    const std::string file = dir.file("t." + name);
    ASSERT_EQ(export_charts_to_file(f, opt, file, sel, 2), ERROK) << name;
    const std::string data = f.needs == ExportNeeds::FILE_NAME ? dir.file("t") : file;
    EXPECT_EQ(a->FNAME.str(), data) << name;
    StringSink sink;
    ASSERT_EQ(f.write(opt, sink, sel, 2), ERROK) << name;
    EXPECT_EQ(read_bytes(data), sink.bytes) << name;
    if (f.needs == ExportNeeds::FILE_NAME) {
      StringSink header;
      ASSERT_EQ(f.header(opt, header, sel, 2), ERROK) << name;
      EXPECT_EQ(read_bytes(dir.file("t.H")), header.bytes) << name;
    }
  }
}

TEST(TspBaseName, ExtensionOfTheLastComponentOnly) {
  const struct {
    const char* name;
    const char* base;
  } cases[] = {{"RUN1.DAT", "RUN1"},
               {"RUN1", "RUN1"},
               {"dir.x/RUN1", "dir.x/RUN1"},
               {"dir.x\\RUN1.a.b", "dir.x\\RUN1.a"},
               {"/tmp/r.h", "/tmp/r"}};
  // Only the last extension of the last component is removed: a dot in a folder name (behind / or
  // \) is kept, "RUN1.a.b" loses only ".b", and a name without an extension stays as it is.
  for (const auto& k : cases) EXPECT_EQ(tsp_base_name(k.name), k.base) << k.name;
}

TEST_F(ChartExportTest, TspNameWithoutExtensionIsTheDataFile) {
  // With no extension, the given name is itself the data file, and the header is that name with
  // ".H" added.
  CHARTTOFILETSP(opt, err, dir.file("RUN1"), sel, 2);
  EXPECT_EQ(err, ERROK);
  EXPECT_EQ(read_bytes(dir.file("RUN1.H")), golden("two_charts.H"));
  EXPECT_EQ(read_bytes(dir.file("RUN1")), golden("two_charts"));
}

TEST_F(ChartExportTest, SingleZeroValueInExcel) {
  TABPTRTYPE z = add_chart(cs, "Z", {0.0});
  const std::string f = dir.file("z.xls");
  // Default options write a decimal comma; zero is below 1e-8, so it takes the exponent form, and
  // the description row is an empty cell.
  CHARTTOFILEEXCEL(opt, err, f, selection({z}), 1);
  EXPECT_EQ(read_bytes(f), "Z\t\r\n\t\r\n 0,00000000000000E+0000\t\r\n");
}

TEST_F(ChartExportTest, NilEntriesOfTheSelectionArePassedOver) {
  const std::string f = dir.file("two.mdf");
  // n counts the null entries too; they are skipped, so the output equals the two-chart golden
  // file.
  CHARTTOFILEMDF(opt, err, f, selection({nullptr, a, nullptr, b}), 4);
  EXPECT_EQ(err, ERROK);
  EXPECT_EQ(read_bytes(f), golden("two_charts.mdf"));
}

// Charts longer than a 16-bit row counter: every value is written.
TEST_F(ChartExportTest, LongChartsAreWrittenWhole) {
  // 40000 is above 32767, the largest signed 16-bit value. The checks count one data line per
  // value, n + 2 ASCII lines (names and descriptions), and the eight bytes from offset 32 in MDF
  // holding 39999.
  const int n = 40000;
  TABPTRTYPE big = add_chart(cs, "BIG", counting(n));
  ASSERT_NE(big, nullptr);
  const TPARRAY one = selection({big});

  CHARTTOFILETSP(opt, err, dir.file("big.dat"), one, 1);
  EXPECT_EQ(err, ERROK);
  EXPECT_EQ(read_bytes(dir.file("big.H")),
            "1,   1,40000,2,1,1,0,0,1,\"##### \",0\r\n1,40000\r\nBIG\r\n");
  const std::string data = read_bytes(dir.file("big"));
  EXPECT_EQ(std::count(data.begin(), data.end(), '\n'), n);
  EXPECT_NE(data.find("\r\n39999.0000000000\r\n"), std::string::npos);

  CHARTTOFILEASCII(opt, err, dir.file("big.txt"), one, 1);
  const std::string ascii = read_bytes(dir.file("big.txt"));
  EXPECT_EQ(std::count(ascii.begin(), ascii.end(), '\n'), n + 2);

  CHARTTOFILEMDF(opt, err, dir.file("big.mdf"), one, 1);
  const std::string mdf = read_bytes(dir.file("big.mdf"));
  EXPECT_EQ(mdf.substr(32, 8), "   39999");
  EXPECT_EQ(std::count(mdf.begin(), mdf.end(), '\t'), n + 2);
  EXPECT_EQ(err, ERROK);
}

TEST_F(ChartExportTest, ChartWithoutValuesHasOnlyMissingMarkers) {
  // Even a chart with no values gets a row: "****" in ASCII, and in MDF -1 in the field where
  // LongChartsAreWrittenWhole shows 39999.
  TABPTRTYPE none = add_chart(cs, "N", {});  // its first block never came
  const std::string f = dir.file("n.txt");
  opt.GVAR = false;
  CHARTTOFILEASCII(opt, err, f, selection({none}), 1);
  EXPECT_EQ(read_bytes(f), "\r\n\r\n****\t\r\n");
  CHARTTOFILEMDF(opt, err, f, selection({none}), 1);
  EXPECT_EQ(read_bytes(f).substr(32), "      -1N\t\t");
  EXPECT_EQ(err, ERROK);
}

// ---- Failures ---------------------------------------------------------------------

TEST_F(ChartExportTest, FileThatCannotBeCreatedIsReportedAndKeepsFname) {
  const std::string plain = dir.file("plain");
  std::ofstream(plain) << "x";
  // Opening a path below a plain file fails for every exporter; each must report CHAOPENERROR and
  // leave FNAME at " - ".
  const std::string bad = plain + "/sub.xls";  // a folder that is a file
  using Exporter =
      void (*)(const ChartExportOptions&, MSGCODE&, std::string_view, const TPARRAY&, std::int16_t);
  for (Exporter e : {Exporter{CHARTTOFILEEXCEL}, Exporter{CHARTTOFILETSP},
                     Exporter{CHARTTOFILEASCII}, Exporter{CHARTTOFILEMDF}}) {
    err = ERROK;
    e(opt, err, bad, sel, 2);
    EXPECT_EQ(err, CHAOPENERROR);
    EXPECT_EQ(a->FNAME, " - ");
  }
  EXPECT_EQ(write_charts_csv_file(bad, sel, 2), CHAOPENERROR);
}

TEST_F(ChartExportTest, FullDiskIsReported) {
  using Exporter =
      void (*)(const ChartExportOptions&, MSGCODE&, std::string_view, const TPARRAY&, std::int16_t);
  for (Exporter e :
       {Exporter{CHARTTOFILEEXCEL}, Exporter{CHARTTOFILEASCII}, Exporter{CHARTTOFILEMDF}}) {
    err = ERROK;
    // /dev/full accepts the open but fails writes, so each exporter must notice a failed write and
    // report CHANOSPACE.
    e(opt, err, "/dev/full", sel, 2);
    EXPECT_EQ(err, CHANOSPACE);
  }
  EXPECT_EQ(write_charts_csv_file("/dev/full", sel, 2), CHANOSPACE);

  // A table larger than one output block fails at a block write, too.
  TABPTRTYPE big = add_chart(cs, "BIG", counting(100000));
  // A new failure must be reported even though the code was already set, so err is reset before
  // the block-sized table.
  err = ERROK;
  CHARTTOFILEEXCEL(opt, err, "/dev/full", selection({big}), 1);
  EXPECT_EQ(err, CHANOSPACE);
}

// A watch that counts the temporaries it is told of and keeps those listed now.
class CountingWatch : public TemporaryWatch {
 public:
  // created() records each temporary and gone() removes it, so an empty list at the end means
  // every temporary announced was taken away.
  void created(const std::string& p) override { listed.push_back(p), ++created_count; }
  void gone(const std::string& p) override { std::erase(listed, p); }
  std::vector<std::string> listed;
  int created_count = 0;
};

// The files of a folder, by name.
std::vector<std::string> folder_names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename());
  // Sorted, so that the result compares equal with the sorted expectation whatever order the
  // directory iteration yields.
  std::sort(names.begin(), names.end());
  return names;
}

// A disk that fills during an export (a file size limit) leaves the old file of
// every format as it was (TSP: its data file; the header before it is whole) and
// no temporary beside it; the failure names the file and the system's reason.
// Before, the old file was replaced by a truncated one.
TEST_F(ChartExportTest, AFullDiskKeepsTheOldFileOfEveryFormat) {
  // 20000 values are far beyond 4096 bytes in every format, so each export hits the limit.
  TABPTRTYPE big = add_chart(cs, "BIG", counting(20000));
  const TPARRAY one = selection({big});
  for (const ExportFormat& f : export_formats()) {
    const std::string name(f.name);
    const std::string file = dir.file("old." + name);
    // For TSP the header comes before the data file, so files.back() is the file expected to fail.
    const std::vector<std::string> files = export_file_names(f, file);
    for (const std::string& each : files) std::ofstream(each, std::ios::binary) << "old " << name;
    CountingWatch watch;
    ExportTrouble trouble;
    MSGCODE code;
    {
      // The limit holds only inside this scope; the checks afterwards read and list files without
      // it.
      testing_support::FileSizeLimit limit(4096);
      code = export_charts_to_file(f, opt, file, one, 1, &watch, &trouble);
    }
    // TSP's header is small and whole; its data file is the one that fails.
    EXPECT_EQ(code, CHANOSPACE) << name;
    EXPECT_EQ(read_bytes(files.back()), "old " + name) << name;
    EXPECT_EQ(trouble.file, files.back()) << name;
    EXPECT_EQ(trouble.reason, EFBIG) << name;
    EXPECT_GE(watch.created_count, 1) << name;
    EXPECT_TRUE(watch.listed.empty()) << name;
  }
  // The folder must hold exactly the pre-filled files of all formats, with no extra names.
  std::vector<std::string> want;
  for (const ExportFormat& f : export_formats())
    for (const std::string& each : export_file_names(f, dir.file("old." + std::string(f.name))))
      want.push_back(std::filesystem::path(each).filename());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(folder_names(dir.file("")), want) << "a temporary was left behind";
}

// What a failed export tells beside its code: the file and the system's reason.
TEST_F(ChartExportTest, AFailureNamesTheFileAndTheReason) {
  const std::string plain = dir.file("plain");
  std::ofstream(plain) << "x";
  // The link makes the TSP header path a full disk, so the header opens but cannot be written.
  std::filesystem::create_symlink("/dev/full", dir.file("full.H"));
  struct Case {
    const char* format;
    std::string file;
    MSGCODE code;
    std::string failed;
    int reason;
  };
  // A missing folder gives ENOENT, a path through a plain file ENOTDIR, the folder itself EISDIR.
  // TSP failures name the .H file: CHAHEADERFILE when the header opened but its write failed,
  // CHAOPENERROR when it could not be opened.
  const Case cases[] = {
      {"csv", dir.file("no/such/folder.csv"), CHAOPENERROR, dir.file("no/such/folder.csv"), ENOENT},
      {"excel", plain + "/sub.xls", CHAOPENERROR, plain + "/sub.xls", ENOTDIR},
      {"ascii", dir.file(""), CHAOPENERROR, dir.file(""), EISDIR},
      {"mdf", "/dev/full", CHANOSPACE, "/dev/full", ENOSPC},
      {"tsp", dir.file("full.dat"), CHAHEADERFILE, dir.file("full.H"), ENOSPC},
      {"tsp", dir.file("no/such.dat"), CHAOPENERROR, dir.file("no/such.H"), ENOENT},
  };
  for (const Case& c : cases) {
    ExportTrouble trouble;
    EXPECT_EQ(export_charts_to_file(*export_format_named(c.format), opt, c.file, sel, 2, nullptr,
                                    &trouble),
              c.code)
        << c.format << " " << c.file;
    EXPECT_EQ(trouble.file, c.failed) << c.format;
    EXPECT_EQ(trouble.reason, c.reason) << c.format << " " << c.file;
  }
}

TEST(ExportFileNames, OneFileOrTheTspPair) {
  EXPECT_EQ(export_file_names(*export_format_named("csv"), "out/run.csv"),
            std::vector<std::string>{"out/run.csv"});
  EXPECT_EQ(export_file_names(*export_format_named("tsp"), "out/run.dat"),
            (std::vector<std::string>{"out/run.H", "out/run"}));
}

TEST_F(ChartExportTest, TspFullDiskInHeaderOrData) {
  std::filesystem::create_symlink("/dev/full", dir.file("h.H"));
  // The header is the full one, so the code is CHAHEADERFILE, yet FNAME already holds the data
  // name "h".
  CHARTTOFILETSP(opt, err, dir.file("h.dat"), sel, 2);
  EXPECT_EQ(err, CHAHEADERFILE);
  EXPECT_EQ(a->FNAME.str(), dir.file("h"));  // the names already taken stay

  // Now the data file is the full one: the header is written whole and the code is CHANOSPACE.
  std::filesystem::create_symlink("/dev/full", dir.file("d"));
  err = ERROK;
  CHARTTOFILETSP(opt, err, dir.file("d.dat"), sel, 2);
  EXPECT_EQ(err, CHANOSPACE);
  EXPECT_EQ(read_bytes(dir.file("d.H")), golden("two_charts.H"));
}

// ---- CSV ----------------------------------------------------------------------------

// Two charts of one run with its times, and a later chart without times.
class ChartCsvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The three times belong to the run that x and y are added in; z is added after the run ends
    // and so has no times.
    ASSERT_TRUE(begin_run_times(cs));
    x = add_chart(cs, "x:1", {1, 0.1, 1.0 / 3});
    // A comma and quotes in the name exercise CSV quoting; the output doubles each quote inside
    // quotes.
    y = add_chart(cs, "y,\"q\":1", {-2.5, 1e-7, 1e20});
    for (double t : {0.0, 0.5, 1.0}) ASSERT_TRUE(append_run_time(cs, t));
    end_run_times(cs);
    z = add_chart(cs, "z:2", {4, 5, 6, 7});
    ASSERT_TRUE(x && y && z);
  }

  Heap heap;
  ChartStore cs{heap};
  TABPTRTYPE x = nullptr, y = nullptr, z = nullptr;
};

TEST_F(ChartCsvTest, StreamMatchesGoldenFile) {
  std::ostringstream out;
  EXPECT_EQ(write_charts_csv(out, selection({x, y, z}), 3), ERROK);
  EXPECT_EQ(out.str(), golden("run.csv"));
  // FNAME stays at its default " - ".
  EXPECT_EQ(x->FNAME, " - ");  // a stream has no name to remember
}

TEST_F(ChartCsvTest, FileRemembersItsNameAndNumbersReadBack) {
  TempDir dir;
  // 0.1 + 0.2, the smallest subnormal and the most negative double must all read back bit-exact
  // through strtod.
  std::vector<double> odd = {0.1 + 0.2, 5e-324, -1.7976931348623157e308, 123456789.125};
  TABPTRTYPE w = add_chart(cs, "w", odd);
  const std::string f = dir.file("run.csv");
  EXPECT_EQ(write_charts_csv_file(f, selection({w}), 1), ERROK);
  EXPECT_EQ(w->FNAME.str(), f);
  std::istringstream in(read_bytes(f));
  std::string line;
  std::getline(in, line);
  // w belongs to no run with times, so the time column is empty on every row; the line still ends
  // in CR before LF.
  EXPECT_EQ(line, "time,w\r");
  for (double v : odd) {
    ASSERT_TRUE(std::getline(in, line));
    ASSERT_EQ(line.substr(0, 1), ",");
    EXPECT_EQ(std::strtod(line.c_str() + 1, nullptr), v) << line;
  }
}

TEST_F(ChartCsvTest, TimeComesFromTheFirstChartWhoseRunHasOne) {
  std::ostringstream out;
  // z comes first but has no times, so the time column comes from y. Row four exists only for z,
  // leaving both time and y empty (",7,").
  EXPECT_EQ(write_charts_csv(out, selection({z, y}), 2), ERROK);
  EXPECT_EQ(out.str(),
            "time,z:2,\"y,\"\"q\"\":1\"\r\n0,4,-2.5\r\n0.5,5,1e-07\r\n1,6,1e+20\r\n,7,\r\n");
}

// A stream that takes nothing.
class RefusingBuf : public std::streambuf {
 protected:
  // Both overflow paths refuse, so the first write puts the stream into a failed state, which
  // write_charts_csv reports as CHANOSPACE.
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST_F(ChartCsvTest, FailingStreamIsReported) {
  RefusingBuf buf;
  std::ostream out(&buf);
  EXPECT_EQ(write_charts_csv(out, selection({x}), 1), CHANOSPACE);
}

}  // namespace
}  // namespace zv
