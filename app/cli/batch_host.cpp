#include "cli/batch_host.h"

#include "base/text_encoding.h"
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

}  // namespace zv::cli
