#include "session/messages.h"

#include <array>
#include <charconv>

namespace zv {
namespace {

#define ZV_MESSAGE_ROW(NAME, NUMBER, GERMAN, ENGLISH) MessageRow{NAME, #NAME, GERMAN, ENGLISH},
#define ZV_MESSAGE_BARE_ROW(NAME, NUMBER) MessageRow{NAME, #NAME, nullptr, nullptr},
constexpr MessageRow kRows[] = {ZV_MESSAGE_TABLE(ZV_MESSAGE_ROW, ZV_MESSAGE_BARE_ROW)};
#undef ZV_MESSAGE_BARE_ROW
#undef ZV_MESSAGE_ROW

// Codes of 170 and above belong to no group and are shown in this form.
constexpr MSGCODE kFirstInternal = 170;

// One range of codes with the word shown before the caption in each language.
struct CodeGroup {
  MSGCODE first;
  MSGCODE last;
  const char* german;
  const char* english;
};

constexpr CodeGroup kGroups[] = {
    {0, 39, "", ""},
    {40, 59, "Lexical-Scan ", "Lexical-Scan "},
    {60, 79, "Mathematik ", "Math "},
    {80, 89, "Tabellen ", "Charts "},
    {90, 99, "Command Stack ", "Command Stack "},
    {100, 129, "", ""},
    {130, 149, "Simulation ", "Simulation "},
    {150, 169, "Politik ", "Policy "},
};

// The German or English one of two texts; null for any other language.
const char* pick(LANGUAGETYPE LANGUAGE, const char* german, const char* english) {
  if (LANGUAGE == GERMAN) return german;
  if (LANGUAGE == ENGLISH) return english;
  return nullptr;
}

// The row of a code that has texts, or null.
const MessageRow* find_text_row(MSGCODE code) {
  for (const MessageRow& row : kRows)
    if (row.code == code && row.german != nullptr) return &row;
  return nullptr;
}

}  // namespace

std::span<const MessageRow> message_rows() { return kRows; }

STR255 MAKEERROR(LANGUAGETYPE LANGUAGE, MSGCODE code) {
  if (const MessageRow* row = find_text_row(code)) {
    const char* text = pick(LANGUAGE, row->german, row->english);
    return text ? STR255(text) : STR255();
  }
  const char* fallback =
      pick(LANGUAGE, "Undokumentierter Fehler aufgetreten ", "undefined error occured ");
  if (fallback == nullptr) return {};
  STR255 text = fallback;
  text += ERRTOSTR(code);
  return text;
}

STR10 ERRTOSTR(MSGCODE code) {
  std::array<char, 8> digits;  // "-32768" at most
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), code).ptr;
  return std::string_view(digits.data(), end - digits.data());
}

std::string_view caption_word(LANGUAGETYPE LANGUAGE, ERRLEVELTYPE level) {
  const char* word =
      level == SEVERE ? pick(LANGUAGE, "Fehler", "Error") : pick(LANGUAGE, "Meldung", "Message");
  return word ? word : "";
}

std::string_view group_prefix(LANGUAGETYPE LANGUAGE, MSGCODE code) {
  for (const CodeGroup& group : kGroups) {
    if (code < group.first || code > group.last) continue;
    const char* prefix = pick(LANGUAGE, group.german, group.english);
    return prefix ? prefix : "";
  }
  return "";
}

DGLSTYPE compose_message_line(ZVDATA& zv, MSGCODE code, std::string_view addinfo,
                              ERRLEVELTYPE level) {
  zv.ERRSTR = MAKEERROR(zv.LANGUAGE, code);
  DGLSTYPE line;
  if (code >= kFirstInternal) {
    // No group knows these codes, so they are shown as the bare text.
    line = "[internal] ";
    line += zv.ERRSTR;
  } else {
    line = group_prefix(zv.LANGUAGE, code);
    line += caption_word(zv.LANGUAGE, level);
    line += " ";
    line += ERRTOSTR(code);
    line += " : ";
    line += zv.ERRSTR;
    // From the command stack codes on a blank sets off the extra text; below, none.
    if (code >= 90) line += " ";
    line += addinfo;
  }
  zv.S = line;
  return line;
}

bool DOMESSAGE(ZVDATA& zv, MSGCODE code, std::string_view addinfo, ERRLEVELTYPE level) {
  const DGLSTYPE line = compose_message_line(zv, code, addinfo, level);
  zv.GMODAL = true;
  const bool answer = zv.HOST->message_box("Zorvek", line.view(), level);
  zv.GMODAL = false;
  return answer;
}

std::string syntax_position_text(LANGUAGETYPE LANGUAGE, int POSITION) {
  if (POSITION <= 0) return {};
  if (LANGUAGE == GERMAN)
    return " an Position " + std::to_string(POSITION) + " nach dem Gleichheitszeichen";
  return " at position " + std::to_string(POSITION) + " within the expression";
}

}  // namespace zv
