// Chart export files: a selection of charts written as a spreadsheet table
// ("Excel"), a header-plus-data pair ("TSP"), a delimited table ("ASCII"), a
// one-line record file ("MDF"), and a CSV table with the run's time axis for
// the batch front end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "base/message_codes.h"
#include "base/model_types.h"
#include "charts/chart_store.h"

namespace zv {

// The export and copy options of the chart dialogs.
struct ChartExportOptions {
  bool GVAR = true;                    // write the names (and description) lines
  bool GCOMMA = true;                  // "," instead of "." in every value
  bool GDELIMCOMMA = false;            // "," as value separator (ASCII); see set_delim_comma
  char GVALDELIM = '\t';               // value separator of the ASCII table
  CHIOMODETYPE CHARTIOMODE = CHUNDEF;  // format chosen in the save dialog
};

// Switches the comma separator and with it GVALDELIM.
void set_delim_comma(ChartExportOptions& OPT, bool ON);

// The file pattern the save dialog proposes for a format ("*.xls" ...); empty for CHUNDEF.
std::string_view chart_file_pattern(CHIOMODETYPE MODE);

// Longest text of a value in the export or clipboard number form.
inline constexpr std::size_t EXPORTNUMBERMAX = 23;

// Writes V in the export number form into OUT (at least EXPORTNUMBERMAX bytes):
// fixed form with 10 decimals for 1E-8 <= |V| < 1E8, else the long exponent form.
// "." becomes "," when COMMA. Returns the length.
std::size_t export_number(char* OUT, double V, bool COMMA);
// Writes V in the clipboard number form into OUT: as export_number, but the fixed
// form without trailing zeros and 0 as "0.0". Returns the length.
std::size_t clipboard_number(char* OUT, double V, bool COMMA);

// The four exporters. Each writes the selection CTAB[0..HOWMUCH-1] (nil entries
// passed over) into FNAME, sets FNAME of every exported chart, and reports a
// failure only by setting GERROR (CHAOPENERROR, CHANOSPACE, CHANOTCLOSED,
// CHAHEADERFILE).
void CHARTTOFILEEXCEL(const ChartExportOptions& OPT, MSGCODE& GERROR, std::string_view FNAME,
                      const TPARRAY& CTAB, std::int16_t HOWMUCH);
void CHARTTOFILETSP(const ChartExportOptions& OPT, MSGCODE& GERROR, std::string_view FNAME,
                    const TPARRAY& CTAB, std::int16_t HOWMUCH);
void CHARTTOFILEASCII(const ChartExportOptions& OPT, MSGCODE& GERROR, std::string_view FNAME,
                      const TPARRAY& CTAB, std::int16_t HOWMUCH);
void CHARTTOFILEMDF(const ChartExportOptions& OPT, MSGCODE& GERROR, std::string_view FNAME,
                    const TPARRAY& CTAB, std::int16_t HOWMUCH);

// Where an export's bytes go: a file, a stream, a buffer in memory.
class ChartSink {
 public:
  virtual ~ChartSink() = default;
  // Takes N bytes at P; false when they could not be written.
  virtual bool write(const char* P, std::size_t N) = 0;
};

// A sink writing into a C++ stream.
class StreamSink : public ChartSink {
 public:
  explicit StreamSink(std::ostream& OUT) : out_(OUT) {}
  bool write(const char* P, std::size_t N) override;

 private:
  std::ostream& out_;
};

// The export formats that write one stream of bytes. TSP writes its data part
// only (its header goes to a file of its own).
enum class ExportFormat : std::uint8_t { CSV, EXCEL, TSP_DATA, ASCII, MDF };

// Writes the selection CTAB[0..HOWMUCH-1] in FORMAT into SINK, exactly as the
// exporters write their files; ERROK, or CHANOSPACE when the sink fails.
MSGCODE write_charts(ExportFormat FORMAT, const ChartExportOptions& OPT, ChartSink& SINK,
                     const TPARRAY& CTAB, std::int16_t HOWMUCH);

// The name TSP writes its data to: FNAME without the extension of its last path
// component ("RUN1.DAT" -> "RUN1"); the header goes to this name + ".H".
std::string_view tsp_base_name(std::string_view FNAME);

// Writes the selection as CSV (RFC 4180): header "time" and the chart names, one
// row per value index with the run's recorded time first (empty when unknown),
// numbers in their shortest exact form with ".", empty cells for missing values.
// Returns ERROK, or CHANOSPACE when the stream fails.
MSGCODE write_charts_csv(std::ostream& OUT, const TPARRAY& CTAB, std::int16_t HOWMUCH);
// The same into the file FNAME, which every exported chart remembers in FNAME;
// CHAOPENERROR, CHANOSPACE or CHANOTCLOSED on failure.
MSGCODE write_charts_csv_file(std::string_view FNAME, const TPARRAY& CTAB, std::int16_t HOWMUCH);

}  // namespace zv
