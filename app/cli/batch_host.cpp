/*
 * Turns the core's message lines into terminal text for batch use. terminal_text recodes a Latin-1
 * line to UTF-8 and turns carriage returns into line breaks. The print functions compose the line
 * for a message code and pass it through terminal_text, and advise_on_full_store speaks only when
 * the chart store is full.
 */
#include "cli/batch_host.h"

#include "base/numbers.h"
#include "base/text_encoding.h"
#include "charts/chart_store.h"
#include "cli/output_files.h"
#include "session/messages.h"

namespace zv::cli {

std::string terminal_text(std::string_view line) {
  std::string text = latin1_to_utf8(line);
  for (char& c : text)
    if (c == '\r') c = '\n';
  return text;
}

void print_message(std::ostream& err, ZVDATA& zv, MSGCODE code, std::string_view addinfo,
                   ERRLEVELTYPE level) {
  err << terminal_text(compose_message_line(zv, code, addinfo, level).view()) << "\n";
}

void print_file_message(std::ostream& err, ZVDATA& zv, MSGCODE code, std::string_view file,
                        int reason, ERRLEVELTYPE level) {
  // Trailing blanks are dropped because file_and_reason begins with its own single space before
  // the file name.
  std::string line = terminal_text(compose_message_line(zv, code, "", level).view());
  while (!line.empty() && line.back() == ' ') line.pop_back();
  err << line << file_and_reason(file, reason) << "\n";
}

void advise_on_full_store(const ZVDATA& zv, std::string_view who, std::ostream& err) {
  if (!chart_store_full(zv.CHARTS)) return;
  err << who << ": the charts filled the chart store (" << (zv.CHARTS.budget >> 20)
      << " MB) and the recording stopped there; record less often with a larger --record than "
      << shortest_text(zv.SDESCR.TSTEP.DIG) << ", or end the run sooner with --end\n";
}

}  // namespace zv::cli
