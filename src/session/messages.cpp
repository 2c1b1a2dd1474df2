#include "session/messages.h"

#include <array>
#include <charconv>
#include <utility>

#include "base/numbers.h"

namespace zv {
namespace {

#define ZV_MESSAGE_ROW(NAME, NUMBER, GERMAN, ENGLISH) MessageRow{NAME, #NAME, GERMAN, ENGLISH},
#define ZV_MESSAGE_BARE_ROW(NAME, NUMBER) MessageRow{NAME, #NAME, nullptr, nullptr},
constexpr MessageRow kRows[] = {ZV_MESSAGE_TABLE(ZV_MESSAGE_ROW, ZV_MESSAGE_BARE_ROW)};
#undef ZV_MESSAGE_BARE_ROW
#undef ZV_MESSAGE_ROW

// The reasons beside a code, in the order of LOADDETAIL.
struct DetailRow {
  const char* german;
  const char* english;
};
#define ZV_DETAIL_ROW(NAME, GERMAN, ENGLISH) DetailRow{GERMAN, ENGLISH},
constexpr DetailRow kDetails[] = {ZV_LOAD_DETAIL_TABLE(ZV_DETAIL_ROW)};
#undef ZV_DETAIL_ROW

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

// TEXT with "{1}" and "{2}" replaced by the numbers.
std::string fill_numbers(std::string text, long long number1, long long number2) {
  for (const auto& [mark, n] : {std::pair{"{1}", number1}, std::pair{"{2}", number2}})
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
      text.replace(at, 3, std::to_string(n));
  return text;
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
    // Only a place or reason is added to them (a damaged window line of a file).
    if (!addinfo.empty()) {
      line += " ";
      line += strip_blanks(addinfo);
    }
  } else {
    line = group_prefix(zv.LANGUAGE, code);
    line += caption_word(zv.LANGUAGE, level);
    line += " ";
    line += ERRTOSTR(code);
    line += " : ";
    line += zv.ERRSTR;
    // The code's own text calls it internal; what the user can do about it is said.
    if (code == CSTCOMSTACKOFLOW) {
      line += " - ";
      line += load_detail_text(zv.LANGUAGE, LDFORMULATOOLONG, CSSIZE - 1);
    }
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

std::string load_detail_text(LANGUAGETYPE LANGUAGE, LOADDETAIL detail, long long number1,
                             long long number2) {
  if (detail >= std::size(kDetails)) return {};
  const char* text = pick(LANGUAGE, kDetails[detail].german, kDetails[detail].english);
  return text ? fill_numbers(text, number1, number2) : std::string();
}

std::string fault_place_text(LANGUAGETYPE LANGUAGE, MSGCODE code, const FaultPlace& PLACE) {
  std::string where = PLACE.file;
  if (PLACE.line > 0) {
    if (!where.empty()) where += " ";
    where += load_detail_text(LANGUAGE, LDLINE) + " " + std::to_string(PLACE.line);
  }
  if (PLACE.equation >= 0) {
    if (!where.empty()) where += ", ";
    where += load_detail_text(LANGUAGE, LDEQUATION) + " " + std::to_string(PLACE.equation + 1);
  }
  std::string why = load_detail_text(LANGUAGE, PLACE.detail, PLACE.number1, PLACE.number2);
  if (!PLACE.reason.empty()) why += (why.empty() ? "" : ": ") + PLACE.reason;
  std::string text = syntax_position_text(LANGUAGE, PLACE.position);
  if (!where.empty() || !why.empty()) {
    if (!text.empty()) text += " ";
    text += "(" + where + (where.empty() || why.empty() ? "" : ": ") + why + ")";
  }
  // Below 90 the line sets off no extra text of its own; from 90 on it puts a blank.
  if (code < 90 && !text.empty() && text.front() != ' ') text.insert(0, " ");
  if (code >= 90 && !text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

std::string syntax_position_text(LANGUAGETYPE LANGUAGE, int POSITION) {
  if (POSITION <= 0) return {};
  if (LANGUAGE == GERMAN)
    return " an Position " + std::to_string(POSITION) + " nach dem Gleichheitszeichen";
  return " at position " + std::to_string(POSITION) + " within the expression";
}

}  // namespace zv
