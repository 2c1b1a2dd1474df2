// Message texts and the message line: what a code says in the current language,
// and how the message box shows it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/message_codes.h"
#include "base/model_types.h"
#include "session/zvdata.h"

namespace zv {

// One named code of the message list; german and english are null for a code
// that has no texts of its own (it shows the fallback text).
struct MessageRow {
  MSGCODE code;
  const char* name;
  const char* german;
  const char* english;
};

// Every named code, in the order of the message list.
std::span<const MessageRow> message_rows();

// The code's text in LANGUAGE, or the fallback text followed by the code; no text
// for a LANGUAGE other than GERMAN or ENGLISH.
STR255 MAKEERROR(LANGUAGETYPE LANGUAGE, MSGCODE code);

// The code in decimal, no padding, a leading "-" when negative.
STR10 ERRTOSTR(MSGCODE code);

// The caption word of a message: "Fehler"/"Error" for SEVERE, "Meldung"/"Message"
// otherwise; empty for an unknown language.
std::string_view caption_word(LANGUAGETYPE LANGUAGE, ERRLEVELTYPE level);

// The word put before the caption for the code's group ("Mathematik ", "Policy "...);
// empty for groups without one and for an unknown language.
std::string_view group_prefix(LANGUAGETYPE LANGUAGE, MSGCODE code);

// Composes the message line in zv.LANGUAGE; leaves the code text in zv.ERRSTR and
// the line in zv.S, and returns the line.
DGLSTYPE compose_message_line(ZVDATA& zv, MSGCODE code, std::string_view addinfo,
                              ERRLEVELTYPE level);

// Composes the line and shows it through zv.HOST->message_box("Zorvek", line, level),
// with zv.GMODAL true while the box is open; returns the host's answer.
bool DOMESSAGE(ZVDATA& zv, MSGCODE code, std::string_view addinfo, ERRLEVELTYPE level);

// Where a file's fault lies and why, beyond its code: what a loader knows of it.
struct FaultPlace {
  std::string file{};          // as the user named it
  int line = 0;                // of the file, from 1; 0 for none
  int column = 0;              // of the line, from 1; 0 for none
  int equation = -1;           // from 0; -1 for none
  int position = 0;            // within the equation's formula, from 1; 0 for none
  LOADDETAIL detail = LDNONE;  // why, beyond the code
  long long number1 = 0;       // the numbers the detail's text names
  long long number2 = 0;
  std::string reason{};  // the system's own reason (strerror), if any
};

// The detail's text in LANGUAGE with its numbers filled in; empty for LDNONE.
std::string load_detail_text(LANGUAGETYPE LANGUAGE, LOADDETAIL detail, long long number1 = 0,
                             long long number2 = 0);

// The extra text that says where CODE happened: the position within the formula,
// then "(FILE line L, equation E: why)" as far as PLACE knows them. It begins with
// a blank where the message line puts none before its extra text (below 90).
std::string fault_place_text(LANGUAGETYPE LANGUAGE, MSGCODE code, const FaultPlace& PLACE);

// The extra text of a formula's syntax error at POSITION characters after "=";
// empty for a position that is not positive.
std::string syntax_position_text(LANGUAGETYPE LANGUAGE, int POSITION);

}  // namespace zv
