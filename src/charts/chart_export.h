// Chart export files: a selection of charts written as a spreadsheet table
// ("Excel"), a header-plus-data pair ("TSP"), a delimited table ("ASCII"), a
// one-line record file ("MDF"), and a CSV table with the run's time axis for
// the batch front end. One table lists the formats; the batch front end and the
// desktop take their names, dialog choices and writers from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/message_codes.h"
#include "base/model_types.h"
#include "charts/chart_store.h"

namespace zv {

class TemporaryWatch;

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

// Longest text of a value in the export or clipboard number form.
inline constexpr std::size_t EXPORTNUMBERMAX = 23;

// Writes V in the export number form into OUT (at least EXPORTNUMBERMAX bytes):
// fixed form with 10 decimals for 1E-8 <= |V| < 1E8, else the long exponent form.
// "." becomes "," when COMMA. Returns the length.
std::size_t export_number(char* OUT, double V, bool COMMA);
// Writes V in the clipboard number form into OUT: as export_number, but the fixed
// form without trailing zeros and 0 as "0.0". Returns the length.
std::size_t clipboard_number(char* OUT, double V, bool COMMA);

// The four exporters of the save dialog's choices. Each writes the selection
// CTAB[0..HOWMUCH-1] (nil entries passed over) into FNAME as export_charts_to_file
// does with its format, and reports a failure only by setting GERROR.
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

// Writes the selection CTAB[0..HOWMUCH-1] (nil entries passed over) in one format
// into SINK, exactly as the format's files hold it: ERROK, or CHANOSPACE when the
// sink fails.
using ChartWriter = MSGCODE (*)(const ChartExportOptions& OPT, ChartSink& SINK, const TPARRAY& CTAB,
                                std::int16_t HOWMUCH);

// What a format's writer must be given besides the charts.
enum class ExportNeeds : std::uint8_t {
  SINK,       // any output: a file, a stream, a buffer
  FILE_NAME,  // a file name: the data goes to it without its extension, a header
              // file beside it (TSP)
};

// One export format: all that the batch front end and the desktop need to offer
// it and to write it.
struct ExportFormat {
  std::string_view name;     // the word of `zorvek run --format`
  CHIOMODETYPE mode;         // the save dialog's choice; CHUNDEF when it is not offered there
  std::string_view pattern;  // the file pattern the save dialog proposes
  ExportNeeds needs;
  ChartWriter write;   // the format (FILE_NAME: its data file) into a sink
  ChartWriter header;  // FILE_NAME: the header file; null otherwise
};

// Every export format, in the order `zorvek run --help` lists them.
std::span<const ExportFormat> export_formats();
// The format called NAME, or null.
const ExportFormat* export_format_named(std::string_view NAME);
// The format the save dialog's choice MODE stands for, or null (for CHUNDEF).
const ExportFormat* export_format_of(CHIOMODETYPE MODE);

// Which file of an export failed, and why, for a message that names both.
struct ExportTrouble {
  std::string file;  // the file that could not be created or written
  int reason = 0;    // the system's error number; 0 when it gave none
};

// Writes the selection in format F into the file FNAME (a FILE_NAME format: its
// data and header files), which every exported chart remembers. Each file goes
// to a temporary beside it that replaces it only when complete; WATCH (if any) is
// told of each temporary while it exists. ERROK, or the failure: CHAOPENERROR,
// CHANOSPACE, CHANOTCLOSED, CHAHEADERFILE, with the file and the system's reason
// in TROUBLE (if any).
MSGCODE export_charts_to_file(const ExportFormat& F, const ChartExportOptions& OPT,
                              std::string_view FNAME, const TPARRAY& CTAB, std::int16_t HOWMUCH,
                              TemporaryWatch* WATCH = nullptr, ExportTrouble* TROUBLE = nullptr);

// The files an export in format F to FNAME writes, in the order it writes them.
std::vector<std::string> export_file_names(const ExportFormat& F, std::string_view FNAME);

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
