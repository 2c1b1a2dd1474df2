/*
 * Checks the message layer against a golden Markdown table and against fixed expected strings.
 * read_golden_table parses each table row into a code, a name and two texts, converting the texts
 * with utf8_to_latin1 so they compare byte for byte with what MAKEERROR returns. The tests match
 * these rows to message_rows(), and also pin the numbers of named constants, the fallback text for
 * codes without their own text, ERRTOSTR, caption words, the line built by compose_message_line,
 * fault_place_text and load_detail_text. The last tests drive DOMESSAGE through a RecordingHost
 * that records what it was asked to show.
 */
#include "session/messages.h"

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/host.h"
#include "base/text_encoding.h"
#include "session/zvdata.h"

namespace zv {
namespace {

// One parsed row of the golden table; german and english hold converted bytes, ready to compare
// with MAKEERROR output.
struct GoldenRow {
  int code;
  std::string name;
  std::string german;  // Windows-1252, as the program holds it
  std::string english;
};

// The text between the given outer characters, or nullopt when they are missing.
std::optional<std::string> unwrap(std::string_view field, char open, char close) {
  // At least two characters are required, so a lone quote cannot serve as both the opening and the
  // closing mark; "\"ab\"" gives "ab" and "\"" gives nullopt.
  if (field.size() < 2 || field.front() != open || field.back() != close) return std::nullopt;
  return std::string(field.substr(1, field.size() - 2));
}

// Reads one row of the form | code | `NAME` | "German" | "English" |.
std::optional<GoldenRow> parse_row(std::string_view line) {
  // The row must start with "| " and end with " |". Both are stripped, leaving only the inner
  // fields separated by " | ".
  if (line.size() < 4 || line.substr(0, 2) != "| " || line.substr(line.size() - 2) != " |")
    return std::nullopt;
  line = line.substr(2, line.size() - 4);
  std::vector<std::string_view> fields;
  // Splits on " | " and pushes the text after the last separator once the loop ends. A text that
  // itself contains " | " yields more than four fields, so its row is refused.
  for (std::size_t cut; (cut = line.find(" | ")) != std::string_view::npos;) {
    fields.push_back(line.substr(0, cut));
    line.remove_prefix(cut + 3);
  }
  fields.push_back(line);
  if (fields.size() != 4 || fields[0].empty()) return std::nullopt;
  int code = 0;
  const char* last = fields[0].data() + fields[0].size();
  // from_chars must consume the whole first field: "84" passes, while "84a" leaves end short of
  // last and is rejected below.
  const auto [end, err] = std::from_chars(fields[0].data(), last, code);
  const auto name = unwrap(fields[1], '`', '`');
  const auto german = unwrap(fields[2], '"', '"');
  const auto english = unwrap(fields[3], '"', '"');
  if (err != std::errc() || end != last || !name || !german || !english) return std::nullopt;
  // The table file stores its texts as UTF-8, but the program holds single-byte text, so both
  // texts are converted before they are stored.
  return GoldenRow{code, *name, utf8_to_latin1(*german), utf8_to_latin1(*english)};
}

// The rows of the golden message table; fails the test on a row it cannot read.
std::vector<GoldenRow> read_golden_table() {
  // ZV_TEST_DATA_DIR is a string-literal macro, so adjacent-literal concatenation joins it with
  // the file name at compile time.
  std::ifstream in(ZV_TEST_DATA_DIR "/message_table.md");
  // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value. A
  // stream that fails to open yields no rows, which the first test then catches with
  // ASSERT_FALSE(golden.empty()).
  EXPECT_TRUE(in.good()) << "cannot open message_table.md";
  std::vector<GoldenRow> rows;
  for (std::string line; std::getline(in, line);) {
    // Skips every line not starting with "| ", such as prose, blank lines and the "|---" separator
    // row, and also skips the header row, which starts with "| Code".
    if (line.rfind("| ", 0) != 0 || line.rfind("| Code", 0) == 0) continue;
    const std::optional<GoldenRow> row = parse_row(line);
    // A malformed row fails the test, but reading continues so that every bad row is reported in
    // one run.
    EXPECT_TRUE(row.has_value()) << "unreadable row: " << line;
    if (row) rows.push_back(*row);
  }
  return rows;
}

// These are the texts MAKEERROR must give for a code that has no text of its own; the code is
// appended in decimal, so -1 ends in " -1".
std::string german_fallback(int code) {
  return "Undokumentierter Fehler aufgetreten " + std::to_string(code);
}
std::string english_fallback(int code) { return "undefined error occured " + std::to_string(code); }

TEST(MessageTable, EveryGoldenRowHasItsNameAndBothTextsExactly) {
  const std::vector<GoldenRow> golden = read_golden_table();
  ASSERT_FALSE(golden.empty());
  // Indexes the program's rows by code so golden rows can be looked up. A repeated code would let
  // the later row win here; the next test checks that codes are unique.
  std::map<int, const MessageRow*> by_code;
  for (const MessageRow& row : message_rows()) by_code[row.code] = &row;
  for (const GoldenRow& g : golden) {
    SCOPED_TRACE(g.name);
    // ASSERT stops at the first missing code; otherwise by_code[g.code] would insert a null
    // pointer and the next line would dereference it.
    ASSERT_TRUE(by_code.count(g.code)) << "no named code " << g.code;
    EXPECT_EQ(by_code[g.code]->name, g.name);
    EXPECT_EQ(MAKEERROR(GERMAN, static_cast<MSGCODE>(g.code)).view(), g.german);
    EXPECT_EQ(MAKEERROR(ENGLISH, static_cast<MSGCODE>(g.code)).view(), g.english);
  }
}

// The golden table is the only authority: a named code has texts exactly when it appears there,
// and its German and English texts are either both present or both null.
TEST(MessageTable, EveryNamedCodeIsUniqueAndHasTextsOnlyWhereTheGoldenTableDoes) {
  std::set<int> golden_codes;
  for (const GoldenRow& g : read_golden_table()) golden_codes.insert(g.code);
  std::set<int> seen;
  std::set<std::string> names;
  for (const MessageRow& row : message_rows()) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(seen.insert(row.code).second) << "code used twice";
    EXPECT_TRUE(names.insert(row.name).second) << "name used twice";
    const bool has_texts = row.german != nullptr;
    EXPECT_EQ(has_texts, row.english != nullptr);
    EXPECT_EQ(has_texts, golden_codes.count(row.code) == 1);
    if (!has_texts) {
      // A named code without texts must get the same fallback as an unnamed one.
      EXPECT_EQ(MAKEERROR(ENGLISH, row.code).view(), english_fallback(row.code));
    }
  }
}

TEST(MessageTable, NamedConstantsKeepTheirNumbers) {
  // Other parts store these numbers in GERROR; a renumbering would show wrong texts.
  EXPECT_EQ(ERROK, 0);
  EXPECT_EQ(PASKAUF, 41);
  EXPECT_EQ(MATDIVBYZERO, 60);
  EXPECT_EQ(CHACHARTOFLOW, 80);
  EXPECT_EQ(CSTINVDXREF, 94);
  EXPECT_EQ(ERRNOMEM, 104);
  EXPECT_EQ(ERRNOMODEL, 122);
  EXPECT_EQ(SIMERANGE, 136);
  EXPECT_EQ(IFINVCONDREDEF, 168);
}

TEST(MakeError, UmlautsAreSingleWindows1252Bytes) {
  // Each umlaut must be a single byte. Every literal is split right after its hex escape, because
  // a following letter such as b or e is a hex digit and would otherwise extend the escape.
  EXPECT_EQ(MAKEERROR(GERMAN, MATNOFLOW).view(),
            "Numerischer \xdc"
            "berlauf");
  EXPECT_EQ(MAKEERROR(GERMAN, CHANOTCLOSED).view(),
            "Fehler beim Schlie\xdf"
            "en der Tabellendatei");
  // Counts bytes, so the length of the encoding is pinned as well as the content.
  EXPECT_EQ(MAKEERROR(GERMAN, PASEXP).size(), 12u);
}

TEST(MakeError, SharedTextsDifferInTheOtherLanguage) {
  // Two codes can share a text in one language while differing in the other, so identical text is
  // checked separately per language.
  EXPECT_EQ(MAKEERROR(GERMAN, ERRMODSPACE), MAKEERROR(GERMAN, CHANOSPACE));
  EXPECT_EQ(MAKEERROR(ENGLISH, ERRMODSPACE).view(), "not enough disk space");
  EXPECT_EQ(MAKEERROR(ENGLISH, CHANOSPACE).view(), "chart exceeds disk space");
  EXPECT_EQ(MAKEERROR(ENGLISH, PASEXP), MAKEERROR(ENGLISH, MATWRONGEXP));
  EXPECT_NE(MAKEERROR(GERMAN, PASEXP), MAKEERROR(GERMAN, MATWRONGEXP));
}

TEST(MakeError, CodesWithoutTextGetTheFallbackAndTheirNumber) {
  // Covers codes between ranges, at range boundaries, 94 (a named constant without text), codes
  // beyond every range, and the limits of a signed 16-bit value.
  for (int code :
       {1, 19, 24, 40, 56, 69, 87, 90, 94, 100, 120, 121, 139, 169, 170, 777, 32767, -1, -32768}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(MAKEERROR(GERMAN, static_cast<MSGCODE>(code)).view(), german_fallback(code));
    EXPECT_EQ(MAKEERROR(ENGLISH, static_cast<MSGCODE>(code)).view(), english_fallback(code));
  }
}

TEST(MakeError, UnknownLanguageYieldsNoText) {
  // 2 is cast to a language that none of these helpers handle; each returns empty text instead of
  // a fallback.
  const auto other = static_cast<LANGUAGETYPE>(2);
  EXPECT_TRUE(MAKEERROR(other, ERROK).empty());
  EXPECT_TRUE(MAKEERROR(other, ERRNOMEM).empty());
  EXPECT_TRUE(MAKEERROR(other, CSTINVDXREF).empty());
  EXPECT_TRUE(caption_word(other, SEVERE).empty());
  EXPECT_TRUE(group_prefix(other, MATDIVBYZERO).empty());
}

TEST(ErrToStr, DecimalWithSignAndNoPadding) {
  // Negative codes keep their minus sign, and no code is padded to a width.
  const std::pair<MSGCODE, const char*> cases[] = {
      {0, "0"}, {7, "7"}, {106, "106"}, {-1, "-1"}, {32767, "32767"}, {-32768, "-32768"}};
  for (const auto& [code, text] : cases) EXPECT_EQ(ERRTOSTR(code).view(), text);
}

TEST(CaptionWord, FollowsLevelAndLanguage) {
  EXPECT_EQ(caption_word(GERMAN, SEVERE), "Fehler");
  EXPECT_EQ(caption_word(ENGLISH, SEVERE), "Error");
  EXPECT_EQ(caption_word(GERMAN, INFO), "Meldung");
  EXPECT_EQ(caption_word(ENGLISH, INFO), "Message");
}

struct LineCase {
  LANGUAGETYPE language;
  MSGCODE code;
  const char* addinfo;
  ERRLEVELTYPE level;
  const char* line;
};

// Cases at both ends of each range. Below 40 and from 100 to 129 no group name appears; 40–59,
// 60–79, 80–89, 90–99, 130–149 and 150–169 each get their own group name before the level word.
// From 170 on the line is "[internal]" and the text, with no caption. For example, 89 with "!"
// ends "89!" while 90 ends "90 !".
const LineCase kLineCases[] = {
    // The worked examples.
    {GERMAN, 84, "", SEVERE,
     "Tabellen Fehler 84 : Fehler beim \xd6"
     "ffnen der Tabellendatei"},
    {GERMAN, 106, "", SEVERE, "Fehler 106 : Unzul\xe4ssige Rekursion "},
    {ENGLISH, 21, "", INFO, "Message 21 : Simulation End"},
    // Each range with an extra text: no blank before it below 90, one from 90 on.
    {ENGLISH, -5, "!", SEVERE, "Error -5 : undefined error occured -5!"},
    {ENGLISH, 22, ", bei [x]", INFO, "Message 22 : Message: , bei [x]"},
    {ENGLISH, 39, "!", INFO, "Message 39 : undefined error occured 39!"},
    {ENGLISH, 40, "!", INFO, "Lexical-Scan Message 40 : undefined error occured 40!"},
    {GERMAN, 45, ", bei [x]", SEVERE, "Lexical-Scan Fehler 45 : Unzul\xe4ssige Syntax, bei [x]"},
    {ENGLISH, 59, "!", SEVERE, "Lexical-Scan Error 59 : undefined error occured 59!"},
    {GERMAN, 60, ", bei [x]", SEVERE, "Mathematik Fehler 60 : Division by Zero, bei [x]"},
    {ENGLISH, 79, "!", SEVERE, "Math Error 79 : undefined error occured 79!"},
    {GERMAN, 80, "!", INFO,
     "Tabellen Meldung 80 : Zu viele Tabellen, bitte speichern und l\xf6schen!"},
    {ENGLISH, 89, "!", SEVERE, "Charts Error 89 : undefined error occured 89!"},
    {ENGLISH, 90, "!", SEVERE, "Command Stack Error 90 : undefined error occured 90 !"},
    // The overflow says what the user can do: the formula is too long, and the limit.
    {GERMAN, 91, ", bei [x]", SEVERE,
     "Command Stack Fehler 91 : [internal] Command Stack Overflow - die Formel ist zu lang: "
     "h\xf6"
     "chstens 79 Elemente (Zahlen, Namen, Operatoren) , bei [x]"},
    {ENGLISH, 91, "", SEVERE,
     "Command Stack Error 91 : [internal] Command Stack Overflow - the formula is too long: at "
     "most 79 elements (numbers, names, operators) "},
    {GERMAN, 94, "", SEVERE, "Command Stack Fehler 94 : Undokumentierter Fehler aufgetreten 94 "},
    {ENGLISH, 99, "!", SEVERE, "Command Stack Error 99 : undefined error occured 99 !"},
    {ENGLISH, 100, "!", SEVERE, "Error 100 : undefined error occured 100 !"},
    {ENGLISH, 101, ", bei [x]", SEVERE, "Error 101 : file not found , bei [x]"},
    {ENGLISH, 129, "!", INFO, "Message 129 : invalid value !"},
    {GERMAN, 130, "!", SEVERE, "Simulation Fehler 130 : Startzeit > Endzeit !"},
    {ENGLISH, 149, "!", SEVERE, "Simulation Error 149 : undefined error occured 149 !"},
    {GERMAN, 150, "!", SEVERE, "Politik Fehler 150 : Kein Systemzustandsname !"},
    {ENGLISH, 167, " Simulation enabled.", INFO,
     "Policy Message 167 : policy are consistent  Simulation enabled."},
    {ENGLISH, 169, "!", SEVERE, "Policy Error 169 : undefined error occured 169 !"},
    // From 170 on: the text, whatever the level, and the place of the fault after it.
    {GERMAN, 170, "", SEVERE, "[internal] Undokumentierter Fehler aufgetreten 170"},
    {GERMAN, 777, " (m.MOD Zeile 3)", SEVERE,
     "[internal] Undokumentierter Fehler aufgetreten 777 (m.MOD Zeile 3)"},
    {GERMAN, 777, "", INFO, "[internal] Undokumentierter Fehler aufgetreten 777"},
    {ENGLISH, 32767, "!", INFO, "[internal] undefined error occured 32767 !"},
};

// Besides the returned line, the call stores that line in zv.S and only the code's text in
// zv.ERRSTR; both side effects are checked.
TEST(ComposeMessageLine, BuildsTheLineByRangeAndLeavesCodeTextAndLine) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.code);
    ZVDATA zv;
    zv.LANGUAGE = c.language;
    const DGLSTYPE line = compose_message_line(zv, c.code, c.addinfo, c.level);
    EXPECT_EQ(line.view(), std::string_view(c.line));
    EXPECT_EQ(zv.S, line);
    EXPECT_EQ(zv.ERRSTR, MAKEERROR(c.language, c.code));
  }
}

struct PlaceCase {
  LANGUAGETYPE language;
  MSGCODE code;
  FaultPlace place;
  const char* text;
};

// The stored equation index 2 prints as "equation 3", while position 4 prints as given. Below 90
// the text starts with a blank because the line adds none; an empty FaultPlace gives empty text.
const PlaceCase kPlaceCases[] = {
    // A syntax error: its position, then the file, line and equation; a blank in
    // front, as the line puts none below 90.
    {ENGLISH,
     PASNOEND,
     {.file = "m.MOD", .line = 5, .equation = 2, .position = 4},
     " at position 4 within the expression (m.MOD line 5, equation 3)"},
    {GERMAN,
     PASNOEND,
     {.file = "m.MOD", .line = 5, .equation = 2, .position = 4},
     " an Position 4 nach dem Gleichheitszeichen (m.MOD Zeile 5, Gleichung 3)"},
    // From 90 on the line puts the blank itself.
    {ENGLISH,
     ERRMODLOAD,
     {.file = "m.MOD", .line = 31, .detail = LDMISSINGSEP, .number1 = 6},
     "(m.MOD line 31: the file ends before its window section: a separator line "
     "\"@@@@@@@@@@\" is missing (6 of 7 found))"},
    {ENGLISH,
     ERRMODLOAD,
     {.file = "dir.MOD", .reason = "Is a directory"},
     "(dir.MOD: Is a directory)"},
    {ENGLISH,
     ERRMODLOAD,
     {.detail = LDFILETOOBIG, .number1 = 16},
     "(the file is larger than 16 "
     "bytes, the most a model file may be)"},
    {ENGLISH, ERRMODLOAD, {}, ""},
};

TEST(FaultPlaceText, SaysPositionFileLineEquationAndWhy) {
  for (const PlaceCase& c : kPlaceCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(fault_place_text(c.language, c.code, c.place), c.text);
  }
}

TEST(FaultPlaceText, EveryDetailHasBothTextsAndItsNumbersFilledIn) {
  // Walks every LOADDETAIL value from LDEMPTYFILE through LDEQUATION in both languages. No text
  // may be empty or keep a '{', which would be a placeholder left unfilled.
  for (int d = LDEMPTYFILE; d <= LDEQUATION; ++d) {
    for (LANGUAGETYPE lang : {GERMAN, ENGLISH}) {
      const std::string t = load_detail_text(lang, static_cast<LOADDETAIL>(d), 7, 9);
      EXPECT_FALSE(t.empty()) << d;
      EXPECT_EQ(t.find('{'), std::string::npos) << t;
    }
  }
  // The two numbers land in different slots: number1 = 5 counts the variables and number2 = 3 the
  // start values.
  EXPECT_EQ(load_detail_text(ENGLISH, LDSTARTCOUNT, 5, 3), "3 start values for 5 variables");
}

// The whole line is capped at 255 characters, not just the extra text. The 27-character head
// leaves room for 228 of the 300 x's.
TEST(ComposeMessageLine, LongExtraTextIsCutAt255) {
  ZVDATA zv;
  zv.LANGUAGE = ENGLISH;
  const std::string extra(300, 'x');
  const DGLSTYPE line = compose_message_line(zv, ERRNOFILE, extra, SEVERE);
  const std::string head = "Error 101 : file not found ";
  EXPECT_EQ(line.view(), head + std::string(255 - head.size(), 'x'));
}

// Keeps what the core asked it to show, and whether the box counted as modal.
class RecordingHost : public Host {
 public:
  // Holds a reference to the ZVDATA, not a copy, so it can see GMODAL as DOMESSAGE sets it during
  // the call.
  explicit RecordingHost(const ZVDATA& zv, bool answer) : zv_(zv), answer_(answer) {}

  bool message_box(std::string_view title, std::string_view line, ERRLEVELTYPE level) override {
    ++calls;
    this->title = title;
    this->line = line;
    this->level = level;
    // Read inside the call, the only moment the modal flag DOMESSAGE sets is visible.
    modal_while_open = zv_.GMODAL;
    // Returns the answer given at construction, so tests can check that DOMESSAGE passes it
    // through.
    return answer_;
  }

  int calls = 0;
  std::string title;
  std::string line;
  ERRLEVELTYPE level = INFO;
  bool modal_while_open = false;

 private:
  const ZVDATA& zv_;
  bool answer_;
};

// The title is fixed, GMODAL is true only while the box is open, and ERRSTR holds the text without
// its prefix.
TEST(DoMessage, ShowsTheLineModallyUnderTheTitleZorvek) {
  ZVDATA zv;
  zv.LANGUAGE = GERMAN;
  RecordingHost host(zv, true);
  zv.HOST = &host;
  EXPECT_TRUE(DOMESSAGE(zv, CHAOPENERROR, "", SEVERE));
  EXPECT_EQ(host.calls, 1);
  EXPECT_EQ(host.title, "Zorvek");
  EXPECT_EQ(host.line,
            "Tabellen Fehler 84 : Fehler beim \xd6"
            "ffnen der Tabellendatei");
  EXPECT_EQ(host.level, SEVERE);
  EXPECT_TRUE(host.modal_while_open);
  EXPECT_FALSE(zv.GMODAL);
  EXPECT_EQ(zv.ERRSTR,
            "Fehler beim \xd6"
            "ffnen der Tabellendatei");
  EXPECT_EQ(zv.S.view(), host.line);
}

TEST(DoMessage, PassesTheLevelAndTheHostsAnswerThrough) {
  ZVDATA zv;
  zv.LANGUAGE = ENGLISH;
  RecordingHost host(zv, false);
  zv.HOST = &host;
  EXPECT_FALSE(DOMESSAGE(zv, MESSIMEND, "", INFO));
  EXPECT_EQ(host.level, INFO);
  EXPECT_EQ(host.line, "Message 21 : Simulation End");
  EXPECT_FALSE(zv.GMODAL);
}

// After the box, GMODAL ends false even though it was true before the call; the earlier value is
// not restored.
TEST(DoMessage, LeavesGmodalFalseEvenOverAnOpenDialog) {
  ZVDATA zv;
  RecordingHost host(zv, true);
  zv.HOST = &host;
  zv.GMODAL = true;  // a dialog is open beneath the box
  DOMESSAGE(zv, ERRNOFILE, "", SEVERE);
  EXPECT_TRUE(host.modal_while_open);
  EXPECT_FALSE(zv.GMODAL);
}

// With zv.HOST left at its default, DOMESSAGE still builds the line in zv.S and answers true.
TEST(DoMessage, SilentHostAnswersTrue) {
  ZVDATA zv;
  EXPECT_TRUE(DOMESSAGE(zv, ERROK, "", INFO));
  EXPECT_EQ(zv.S, "Message 0 : No Error");
}

}  // namespace
}  // namespace zv
