#include "files/readable_model.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

#include "base/numbers.h"
#include "base/text_encoding.h"
#include "model/hidden_states.h"
#include "model/model_builder.h"
#include "session/messages.h"

namespace zv {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The sections of a readable model, by the word that opens each.
enum class Section : std::uint8_t {
  NONE,
  MODEL,
  EQUATIONS,
  VALUES,
  OPTIONS,
  RECORD,
  CONDITIONS,
  VALUE_CHANGES,
  EQUATION_CHANGES,
  WINDOWS,
  TABLES
};

struct SectionWord {
  const char* word;
  Section section;
};

// The words that open a section ("values:"); the first of a section is the one written.
constexpr SectionWord kSectionWords[] = {
    {"model", Section::MODEL},
    {"equations", Section::EQUATIONS},
    {"values", Section::VALUES},
    {"start values", Section::VALUES},
    {"parameters", Section::VALUES},
    {"options", Section::OPTIONS},
    {"record", Section::RECORD},
    {"conditions", Section::CONDITIONS},
    {"value changes", Section::VALUE_CHANGES},
    {"equation changes", Section::EQUATION_CHANGES},
    {"windows", Section::WINDOWS},
    {"tables", Section::TABLES},
};

// The simulation options by name, in the order of the .MOD file's option lines.
constexpr std::array<const char*, 7> kOptionNames = {"start",    "end",  "record",     "min-step",
                                                     "max-step", "step", "error-limit"};

// Settings of a run kept in the options section beside the seven options: a .MOD
// file has no place for them, so they are written only when not the default.
constexpr std::string_view kMethodOption = "method";
constexpr std::string_view kAbsTolOption = "abs_tol";

// The list windows by name, in the order of the .MOD file's window lines (1 to 7).
constexpr std::array<const char*, 7> kWindowNames = {
    "equations", "values", "conditions", "value-changes", "equation-changes", "results", "spare"};

// One entry of a section as typed: a name and a text, with their columns.
struct Entry {
  std::string name;   // Windows-1252
  std::string value;  // the text after "=" or ":", or the whole entry
  int line = 0;
  int name_column = 0;
  int value_column = 0;
};

// What a readable text holds, section by section.
struct Parsed {
  std::optional<Entry> model;
  bool equations_section = false;  // "equations:" was given, even with no equation
  std::vector<Entry> equations, values, options, records, conditions, value_changes,
      equation_changes, windows, tables;
};

// A name or section word made comparable: lower case, "_" and "-" as blanks,
// runs of blanks as one.
std::string normal_word(std::string_view s) {
  std::string r;
  for (char c : s) {
    char d =
        c == '_' || c == '-' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (d == ' ' && (r.empty() || r.back() == ' ')) continue;
    r += d;
  }
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

// The first character of S that is no blank or tab, as an index; S's size if none.
std::size_t first_text(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return i;
}

// S without blanks and tabs at its end.
std::string_view trim_end(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The faults of one reading, in the language of the session.
class Faults {
 public:
  explicit Faults(LANGUAGETYPE lang) : lang_(lang) {}
  // Adds a fault with the detail's text, followed by ": WHAT" when WHAT is given.
  void add(int line, int column, MSGCODE code, LOADDETAIL detail, std::string_view what = {},
           long long number = 0) {
    std::string text = load_detail_text(lang_, detail, number);
    if (!what.empty()) text += (text.empty() ? "" : ": ") + std::string(what);
    add_text(line, column, code, std::move(text));
  }
  void add_text(int line, int column, MSGCODE code, std::string text) {
    if (static_cast<int>(list_.size()) >= kMaxReadableFaults) {
      ++more_;
      return;
    }
    list_.push_back({line, column, code, std::move(text)});
  }
  bool any() const { return !list_.empty(); }
  LANGUAGETYPE language() const { return lang_; }
  void move_into(ReadableRead& r) {
    std::stable_sort(list_.begin(), list_.end(),
                     [](const ReadableFault& a, const ReadableFault& b) {
                       return a.line != b.line ? a.line < b.line : a.column < b.column;
                     });
    r.faults = std::move(list_);
    r.more_faults = more_;
  }

 private:
  LANGUAGETYPE lang_;
  std::vector<ReadableFault> list_;
  int more_ = 0;
};

// True when TEXT is a word that opens a section.
bool is_section_word(std::string_view text) {
  const std::string word = normal_word(text);
  return std::any_of(std::begin(kSectionWords), std::end(kSectionWords),
                     [&](const SectionWord& w) { return word == w.word; });
}

// ---- Reading the text ------------------------------------------------------------

// The section that LINE opens ("values:" or "record: a, b"), with the text after the
// colon in REST and its column; NONE when the line opens none. "x: = 1" (a
// substitution) opens none.
Section section_of(std::string_view line, std::string_view& rest, int& rest_column) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return Section::NONE;
  const std::string word = normal_word(line.substr(0, colon));
  std::string_view after = line.substr(colon + 1);
  const std::size_t skip = first_text(after);
  if (skip < after.size() && after[skip] == '=') return Section::NONE;
  for (const SectionWord& w : kSectionWords) {
    if (word != w.word) continue;
    rest = after.substr(skip);
    rest_column = static_cast<int>(colon + 1 + skip) + 1;
    return w.section;
  }
  return Section::NONE;
}

// Splits TEXT at the first SEP into an entry; false when there is no SEP.
bool split_entry(std::string_view text, int column, char sep, int line, Entry& e) {
  const std::size_t at = text.find(sep);
  if (at == std::string_view::npos) return false;
  const std::string_view name = trim_end(text.substr(0, at));
  std::string_view value = text.substr(at + 1);
  const std::size_t skip = first_text(value);
  value.remove_prefix(skip);
  e.name = name;
  e.value = value;
  e.line = line;
  e.name_column = column;
  e.value_column = column + static_cast<int>(at + 1 + skip);
  return true;
}

class TextReader {
 public:
  TextReader(Parsed& p, Faults& f) : p_(p), f_(f) {}

  // Reads one line (Windows-1252, without its line end) numbered LINE.
  void line(std::string_view raw, int line) {
    line_ = line;
    if (raw.find('\0') != std::string_view::npos) return f_.add(line, 1, ERRMODLOAD, LDNULBYTE);
    if (raw.size() > kMaxModelLineBytes)
      return f_.add(line, 1, ERRMODLOAD, LDLINETOOLONG, {},
                    static_cast<long long>(kMaxModelLineBytes));
    const std::size_t start = first_text(raw);
    std::string_view rest;
    int rest_column = 0;
    const Section opened = section_of(raw.substr(start), rest, rest_column);
    if (opened == Section::MODEL) {
      // The name is taken whole: a model may be called "growth #2".
      const std::string_view name = trim_end(rest);
      if (p_.model)
        f_.add(line, static_cast<int>(start) + 1, ERRMODLOAD, LDTWICE, "model", p_.model->line);
      p_.model = Entry{"model", std::string(name), line, static_cast<int>(start) + 1,
                       static_cast<int>(start) + rest_column};
      section_ = Section::NONE;
      return;
    }
    std::string_view content = raw.substr(0, raw.find('#'));
    content = trim_end(content);
    if (start >= content.size()) return;  // empty or a comment
    if (opened != Section::NONE) {
      section_ = opened;
      if (opened == Section::EQUATIONS) p_.equations_section = true;
      rest = trim_end(rest.substr(0, rest.find('#')));
      if (!rest.empty()) entry(rest, static_cast<int>(start) + rest_column);
      return;
    }
    entry(content.substr(start), static_cast<int>(start) + 1);
  }

 private:
  // One entry TEXT of the current section, starting at COLUMN.
  void entry(std::string_view text, int column) {
    Entry e;
    switch (section_) {
      case Section::NONE:
      case Section::MODEL:
        return f_.add(line_, column, ERRMODLOAD, LDOUTSIDESECTION);
      case Section::EQUATIONS:
        p_.equations.push_back({"", std::string(text), line_, column, column});
        return;
      case Section::RECORD:
        return record_names(text, column);
      case Section::VALUES:
        return named(text, column, '=', LDEXPECTEQUALS, p_.values);
      case Section::OPTIONS:
        return named(text, column, '=', LDEXPECTEQUALS, p_.options);
      case Section::WINDOWS:
        return named(text, column, '=', LDEXPECTEQUALS, p_.windows);
      case Section::TABLES:
        return named(text, column, '=', LDEXPECTEQUALS, p_.tables);
      case Section::CONDITIONS:
        return named(text, column, '=', LDEXPECTEQUALS, p_.conditions);
      case Section::VALUE_CHANGES:
        return named(text, column, ':', LDEXPECTCOLON, p_.value_changes);
      case Section::EQUATION_CHANGES:
        return named(text, column, ':', LDEXPECTCOLON, p_.equation_changes);
    }
  }

  void named(std::string_view text, int column, char sep, LOADDETAIL expected,
             std::vector<Entry>& into) {
    Entry e;
    if (!split_entry(text, column, sep, line_, e))
      return f_.add(line_, column, ERRMODLOAD, expected);
    if (e.name.empty()) return f_.add(line_, column, ERRMODLOAD, expected);
    // Kept all the same, so that the name is not also reported as having no value.
    if (e.value.empty() && sep == '=')
      f_.add(line_, e.value_column, ERRMODLOAD, LDMISSINGVALUE, e.name);
    into.push_back(std::move(e));
  }

  // Names separated by commas or blanks.
  void record_names(std::string_view text, int column) {
    std::size_t i = 0;
    while (i < text.size()) {
      while (i < text.size() && (text[i] == ',' || text[i] == ' ' || text[i] == '\t')) ++i;
      const std::size_t from = i;
      while (i < text.size() && text[i] != ',' && text[i] != ' ' && text[i] != '\t') ++i;
      if (i > from)
        p_.records.push_back({std::string(text.substr(from, i - from)), "", line_,
                              column + static_cast<int>(from), 0});
    }
  }

  Parsed& p_;
  Faults& f_;
  Section section_ = Section::NONE;
  int line_ = 0;
};

// Reads every line of TEXT (Windows-1252) into P.
void parse_text(std::string_view text, Parsed& p, Faults& f) {
  TextReader reader(p, f);
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    reader.line(line, ++number);
  }
}

// ---- Checking the entries -------------------------------------------------------

// Faults for names given twice in one section.
void check_twice(const std::vector<Entry>& entries, Faults& f, bool by_normal_word) {
  std::map<std::string, int> first;
  for (const Entry& e : entries) {
    const std::string key = by_normal_word ? normal_word(e.name) : e.name;
    const auto [it, fresh] = first.emplace(key, e.line);
    if (!fresh) f.add(e.line, e.name_column, ERRMODLOAD, LDTWICE, e.name, it->second);
  }
}

// The index of NAME in NAMES (as normal words), or -1.
template <std::size_t N>
int named_index(const std::array<const char*, N>& names, std::string_view name) {
  const std::string w = normal_word(name);
  for (std::size_t i = 0; i < N; ++i)
    if (normal_word(names[i]) == w) return static_cast<int>(i);
  return -1;
}

// The column within an equation's line of POSITION (from 1, after the first "=").
int formula_column(const Entry& eq, int position) {
  const std::size_t equals = eq.value.find('=');
  if (equals == std::string::npos || position <= 0) return eq.value_column;
  return eq.value_column + static_cast<int>(equals) + position;
}

// The message of a formula fault: the code's text and the position within the formula.
std::string formula_fault_text(LANGUAGETYPE lang, MSGCODE code, int position) {
  std::string text = MAKEERROR(lang, code).str();
  if (code == CSTCOMSTACKOFLOW)
    text += " - " + load_detail_text(lang, LDFORMULATOOLONG, CSSIZE - 1);
  return text + syntax_position_text(lang, position);
}

// The sorted variables of the equations: names and kinds, by index.
struct Variables {
  std::vector<std::string> names;
  std::vector<VTYPETYPE> kinds;
  int index(std::string_view name) const {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return static_cast<int>(i);
    return -1;
  }
};

bool name_char(char c);

// ---- Named tables ------------------------------------------------------------------
// "tables:  NAME = (x1, y1), (x2, y2), ..." defines a table once; a formula reads it
// as NAME(X). On the way to the .MOD form each such call becomes
// lookup(X, x1, y1, x2, y2, ...), which any reader of .MOD files understands.

// A table: its name and its points as typed.
struct Table {
  std::string name;
  std::string points;  // "x1, y1, x2, y2, ..." for the lookup
};

// The number that TEXT (blanks around it allowed) is; false for anything else.
bool table_number(std::string_view text, double& v) {
  const std::size_t from = first_text(text);
  text = trim_end(text.substr(from));
  if (text.empty() || text.find_first_not_of("0123456789.+-eE") != std::string_view::npos)
    return false;
  const std::string s(text);
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(v);
}

// A name a table may have: a letter, then letters, digits or "_", and no word the
// formulas know as a function.
bool table_name(std::string_view name) {
  if (name.empty() || name.size() > VARNAMELENGTH ||
      !std::isalpha(static_cast<unsigned char>(name[0])))
    return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const OperatorInfo& op : kOperatorTable)
    if (op.keyword == upper) return false;
  return true;
}

// Reads table entry E into T; a fault at its place for a malformed list, a point
// that is no number or an x not above the one before.
bool read_table(const Entry& e, Faults& f, Table& t) {
  if (!table_name(e.name)) {
    f.add(e.line, e.name_column, ERRMODLOAD, LDTABLENAME, e.name);
    return false;
  }
  t.name = e.name;
  const std::string& v = e.value;
  std::size_t i = 0;
  bool have_x = false;
  double last_x = 0.0;
  const auto fault = [&](std::size_t at) {
    f.add(e.line, e.value_column + static_cast<int>(at), ERRMODLOAD, LDTABLEPOINTS, e.name);
    return false;
  };
  while (true) {
    i += first_text(std::string_view(v).substr(i));
    if (i >= v.size() || v[i] != '(') return fault(i);
    const std::size_t close = v.find(')', i);
    const std::size_t comma = v.find(',', i);
    if (close == std::string::npos || comma == std::string::npos || comma > close) return fault(i);
    double x = 0.0, y = 0.0;
    const std::string_view xs = std::string_view(v).substr(i + 1, comma - i - 1);
    const std::string_view ys = std::string_view(v).substr(comma + 1, close - comma - 1);
    if (!table_number(xs, x) || !table_number(ys, y)) return fault(i);
    if (have_x && !(x > last_x)) {
      f.add_text(e.line, e.value_column + static_cast<int>(i), PASLOOKUPX,
                 MAKEERROR(f.language(), PASLOOKUPX).str() + ": " + e.name);
      return false;
    }
    have_x = true;
    last_x = x;
    t.points += ", " + std::string(trim_end(xs.substr(first_text(xs)))) + ", " +
                std::string(trim_end(ys.substr(first_text(ys))));
    i = close + 1;
    i += first_text(std::string_view(v).substr(i));
    if (i >= v.size()) return true;
    if (v[i] != ',') return fault(i);
    ++i;
  }
}

// The table named NAME (as typed), or null.
const Table* table_named(const std::vector<Table>& tables, std::string_view name) {
  for (const Table& t : tables)
    if (t.name == name) return &t;
  return nullptr;
}

// TEXT with every call NAME(X) of a table replaced by lookup(X, points), inner calls
// first. FIRST is where the first replaced call starts (npos: none).
std::string expand_tables(std::string_view text, const std::vector<Table>& tables,
                          std::size_t& first) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!name_char(text[i]) || (i > 0 && (name_char(text[i - 1]) || text[i - 1] == '.'))) {
      out += text[i++];
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && (name_char(text[j]) || text[j] == '.')) ++j;
    std::size_t open = j;
    while (open < text.size() && text[open] == ' ') ++open;
    const Table* t = table_named(tables, text.substr(i, j - i));
    if (!t || open >= text.size() || text[open] != '(') {
      out += text.substr(i, j - i);
      i = j;
      continue;
    }
    int depth = 0;
    std::size_t close = open;
    for (; close < text.size(); ++close) {
      if (text[close] == '(') ++depth;
      if (text[close] == ')' && --depth == 0) break;
    }
    if (close >= text.size()) {  // no ")": the compiler names the fault
      out += text.substr(i);
      break;
    }
    if (first == std::string_view::npos) first = i;
    std::size_t inner = std::string_view::npos;
    out += "lookup(" + expand_tables(text.substr(open + 1, close - open - 1), tables, inner) +
           t->points + ")";
    i = close + 1;
  }
  return out;
}

// The tables of P, read and checked, and every equation that calls one rewritten;
// false after a fault. A fault of a formula is then shown at its place in the text
// as typed up to the first call, at that call after it.
bool apply_tables(Parsed& p, Faults& f, std::vector<std::size_t>& first_call) {
  check_twice(p.tables, f, false);
  std::vector<Table> tables;
  bool ok = true;
  for (const Entry& e : p.tables) {
    Table t;
    if (read_table(e, f, t))
      tables.push_back(std::move(t));
    else
      ok = false;
  }
  first_call.assign(p.equations.size(), std::string::npos);
  if (!ok || tables.empty()) return ok;
  for (std::size_t k = 0; k < p.equations.size(); ++k) {
    Entry& eq = p.equations[k];
    std::size_t first = std::string::npos;
    std::string expanded = expand_tables(eq.value, tables, first);
    if (first == std::string::npos) continue;
    first_call[k] = first;
    if (expanded.size() > DGLSTYPE::kCapacity) {
      f.add_text(eq.line, eq.value_column + static_cast<int>(first), CSTCOMSTACKOFLOW,
                 formula_fault_text(f.language(), CSTCOMSTACKOFLOW, 0));
      ok = false;
      continue;
    }
    eq.value = std::move(expanded);
  }
  return ok;
}

// Compiles EQUATIONS (at most 32) in a session of their own: a fault for each
// that does not compile alone, then, when all do, the model's sorted variables.
bool compile_equations(const std::vector<Entry>& equations,
                       const std::vector<std::size_t>& first_call, Faults& f, Variables& vars) {
  const auto session = std::make_unique<ZVDATA>();
  ZVDATA& scratch = *session;
  scratch.LANGUAGE = f.language();
  bool all = true;
  for (std::size_t k = 0; k < equations.size(); ++k) {
    const Entry& eq = equations[k];
    if (!begin_model_build(scratch, false)) return false;
    scratch.DPTR->DGLTAB[0] = eq.value;
    const BuildOutcome out = build_model(scratch, *scratch.DPTR);
    // Only a fault of the equation itself: a reference to another one is checked below.
    if (out.code != ERROK && out.equation >= 0) {
      int position = out.result > 0 ? out.result : 0;
      // Past the first table call the expanded text no longer lines up with the
      // typed one: the fault is shown at that call.
      const std::size_t equals = eq.value.find('=');
      if (k < first_call.size() && first_call[k] != std::string::npos &&
          equals != std::string::npos && equals + position >= first_call[k])
        position = static_cast<int>(first_call[k] - equals);
      f.add_text(eq.line, formula_column(eq, position), out.code,
                 formula_fault_text(f.language(), out.code, position));
      all = false;
    }
    discard_built_model(scratch);
    scratch.GERROR = ERROK;
  }
  if (!all) return false;
  if (!begin_model_build(scratch, false)) return false;
  for (std::size_t i = 0; i < equations.size(); ++i) scratch.DPTR->DGLTAB[i] = equations[i].value;
  const BuildOutcome out = build_model(scratch, *scratch.DPTR);
  if (out.code != ERROK) {
    const Entry& eq = equations[out.equation >= 0 ? out.equation : 0];
    std::string text = MAKEERROR(f.language(), out.code).str();
    if (out.code == ERRINVREDEF) text += " " + scratch.GRESNAME.str();
    f.add_text(eq.line, eq.value_column, out.code, text);
  } else {
    const MODDESCR& m = *scratch.DPTR;
    for (int i = 0; i < m.NOFVAR; ++i) {
      vars.names.push_back(m.VDESCR[i].NAME.str());
      vars.kinds.push_back(m.VDESCR[i].VTYPE);
    }
  }
  discard_built_model(scratch);
  return out.code == ERROK;
}

// ---- The .MOD lines --------------------------------------------------------------

// The .MOD text being made, with the readable place each of its lines comes from.
struct ModLines {
  std::string text;
  std::vector<std::pair<int, int>> origin{{0, 0}};  // by .MOD line, from 1
  void add(std::string_view line, int from_line, int from_column) {
    text.append(line).append(kLineEnd);
    origin.emplace_back(from_line, from_column);
  }
  void add(std::string_view line) { add(line, 0, 0); }
};

// True when C may be part of a name.
bool name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The line and column of the first equation that uses NAME as a whole word.
std::pair<int, int> first_use(const Parsed& p, std::string_view name) {
  for (const Entry& eq : p.equations) {
    for (std::size_t at = eq.value.find(name); at != std::string::npos;
         at = eq.value.find(name, at + 1)) {
      const std::size_t end = at + name.size();
      const bool whole = (at == 0 || !name_char(eq.value[at - 1])) &&
                         (end == eq.value.size() || !name_char(eq.value[end]));
      if (whole) return {eq.line, eq.value_column + static_cast<int>(at)};
    }
  }
  return {p.equations.empty() ? 1 : p.equations.front().line, 1};
}

// The value text of variable I, or the neutral value for a function or substitution
// that has none (their start values are computed).
void value_lines(const Parsed& p, const Variables& vars, Faults& f, ModLines& out) {
  for (std::size_t i = 0; i < vars.names.size(); ++i) {
    const auto e = std::find_if(p.values.begin(), p.values.end(),
                                [&](const Entry& v) { return v.name == vars.names[i]; });
    if (e != p.values.end()) {
      out.add(e->value, e->line, e->value_column);
      continue;
    }
    // Hidden states start at their input's value, computed as a function's is.
    if (vars.kinds[i] == VFUNC || vars.kinds[i] == VSUBST || is_hidden_name(vars.names[i])) {
      out.add(fixed_form(NORMALVKNK.DIG, NORMALVKNK.VK, NORMALVKNK.NK));
      continue;
    }
    const auto [line, column] = first_use(p, vars.names[i]);
    f.add(line, column, ERRMODLOAD, LDNOVALUE, vars.names[i]);
  }
  for (const Entry& e : p.values)
    if (vars.index(e.name) < 0) f.add(e.line, e.name_column, ERRMODLOAD, LDUNUSEDNAME, e.name);
}

// True when E names the method or the absolute tolerance, not one of the seven options.
bool is_run_setting(const Entry& e) {
  const std::string word = normal_word(e.name);
  return word == normal_word(kMethodOption) || word == normal_word(kAbsTolOption);
}

// The method and absolute tolerance the options section names into R; a method
// the table lacks or a tolerance that is no positive number is a fault at its value.
void run_settings(const Parsed& p, Faults& f, ReadableRead& r) {
  for (const Entry& e : p.options) {
    if (!is_run_setting(e) || e.value.empty()) continue;  // an empty value is faulted already
    if (normal_word(e.name) == normal_word(kMethodOption)) {
      const int k = find_method(e.value);
      if (k < 0) {
        f.add_text(e.line, e.value_column, ERRMODLOAD,
                   "unknown method '" + e.value + "'; the methods are: " + method_names());
      } else {
        r.method = static_cast<std::uint8_t>(k);
      }
      continue;
    }
    char* end = nullptr;
    const double x = std::strtod(e.value.c_str(), &end);
    if (*end != '\0' || !(x > 0.0) || !std::isfinite(x)) {
      f.add_text(e.line, e.value_column, ERRMODLOAD,
                 "abs_tol '" + e.value + "' is not a positive number");
    } else {
      r.abs_tol = x;
    }
  }
}

// The seven option lines: each given one, else the default in its default style.
void option_lines(const Parsed& p, Faults& f, ModLines& out) {
  SIMDESCRTYPE defaults{};
  INITSIMDESCR(defaults);
  const DIGDOUBLE* fields[] = {&defaults.TSTART,  &defaults.TEND,    &defaults.TSTEP,
                               &defaults.MINSTEP, &defaults.MAXSTEP, &defaults.STEP,
                               &defaults.ERRRANGE};
  std::array<const Entry*, 7> given{};
  for (const Entry& e : p.options) {
    if (is_run_setting(e)) continue;
    const int k = named_index(kOptionNames, e.name);
    if (k < 0) {
      f.add(e.line, e.name_column, ERRMODLOAD, LDUNKNOWNOPTION, e.name);
    } else {
      given[static_cast<std::size_t>(k)] = &e;
    }
  }
  for (std::size_t k = 0; k < given.size(); ++k) {
    if (given[k]) {
      out.add(given[k]->value, given[k]->line, given[k]->value_column);
    } else {
      const DIGDOUBLE& d = *fields[k];
      out.add(d.EXPO ? long_exp_form(d.DIG) : fixed_form(d.DIG, d.VK, d.NK));
    }
  }
}

void record_lines(const Parsed& p, const Variables& vars, Faults& f, ModLines& out) {
  std::vector<bool> recorded(vars.names.size(), false);
  for (const Entry& e : p.records) {
    const int i = vars.index(e.name);
    if (i < 0) {
      f.add(e.line, e.name_column, ERRMODLOAD, LDUNKNOWNRECORD, e.name);
    } else if (recorded[static_cast<std::size_t>(i)]) {
      f.add(e.line, e.name_column, ERRMODLOAD, LDTWICE, e.name);
    } else {
      recorded[static_cast<std::size_t>(i)] = true;
    }
  }
  for (std::size_t i = 0; i < recorded.size(); ++i)
    if (recorded[i]) out.add(ISTR(static_cast<std::int16_t>(i)).str());
}

// "first @ second" lines of a policy table; a first part holding "@" would be cut there.
void policy_lines(const std::vector<Entry>& entries, Faults& f, ModLines& out) {
  for (const Entry& e : entries) {
    if (e.name.find('@') != std::string::npos)
      f.add(e.line, e.name_column, ERRMODLOAD, LDATSIGN, e.name);
    out.add(e.name + " @ " + e.value, e.line, e.name_column);
  }
}

// The seven window lines when any is given; those not given keep their defaults.
void window_lines(const Parsed& p, Faults& f, ModLines& out) {
  if (p.windows.empty()) return;
  const auto model = std::make_unique<MODDESCR>();
  MODDESCR& defaults = *model;
  INITMOD(defaults);
  std::array<const Entry*, 7> given{};
  for (const Entry& e : p.windows) {
    const int k = named_index(kWindowNames, e.name);
    if (k < 0) {
      f.add(e.line, e.name_column, ERRMODLOAD, LDUNKNOWNWINDOW, e.name);
    } else {
      given[static_cast<std::size_t>(k)] = &e;
    }
  }
  for (std::size_t k = 0; k < given.size(); ++k) {
    if (given[k]) {
      out.add(given[k]->value, given[k]->line, given[k]->value_column);
    } else {
      out.add(window_line_text(defaults.WINTAB[k + 1]));
    }
  }
}

// The .MOD text of a parsed readable model, its equations compiled to VARS.
ModLines mod_lines(const ZVDATA& zv, const Parsed& p, const Variables& vars, Faults& f) {
  ModLines out;
  out.add("Zorvek Model Version " + zv.VERSIONSTR.str());
  if (p.model) {
    out.add(p.model->value, p.model->line, p.model->value_column);
  } else {
    out.add("");
  }
  for (const Entry& eq : p.equations) out.add(eq.value, eq.line, eq.value_column);
  out.add(MODSEPARATOR);
  value_lines(p, vars, f, out);
  out.add(MODSEPARATOR);
  option_lines(p, f, out);
  out.add(MODSEPARATOR);
  record_lines(p, vars, f, out);
  out.add(MODSEPARATOR);
  policy_lines(p.conditions, f, out);
  out.add(MODSEPARATOR);
  policy_lines(p.value_changes, f, out);
  out.add(MODSEPARATOR);
  policy_lines(p.equation_changes, f, out);
  out.add(MODSEPARATOR);
  window_lines(p, f, out);
  return out;
}

// Checks the counts the .MOD file bounds.
void check_limits(const Parsed& p, Faults& f) {
  if (p.equations.size() > MAXDGL + 1) {
    const Entry& e = p.equations[MAXDGL + 1];
    f.add(e.line, e.value_column, ERRNOMODEL, LDTOOMANYEQ, {}, MAXDGL + 1);
  }
  const auto over = [&](const std::vector<Entry>& v, std::size_t most) {
    if (v.size() > most)
      f.add(v[most].line, v[most].name_column, ERRNOMODEL, LDTOOMANYPOL, {},
            static_cast<long long>(most));
  };
  over(p.conditions, MAXCOND + 1);
  over(p.value_changes, MAXVSTATE + 1);
  over(p.equation_changes, MAXEQSTATE + 1);
  // A model without equations is one a .MOD file can hold, but a text without the
  // section is no model at all.
  if (!p.equations_section) f.add(1, 1, PASEMPTYLINE, LDNOEQUATIONS);
}

// The readable text without a UTF-8 byte order mark, as Windows-1252.
std::string core_text(std::string_view utf8) {
  if (utf8.starts_with("\xef\xbb\xbf")) utf8.remove_prefix(3);
  return utf8_to_latin1(utf8);
}

ReadableRead read_with_origin(const ZVDATA& zv, std::string_view TEXT,
                              std::vector<std::pair<int, int>>& origin) {
  ReadableRead r;
  Faults f(zv.LANGUAGE);
  Parsed p;
  parse_text(core_text(TEXT), p, f);
  check_limits(p, f);
  check_twice(p.values, f, false);
  check_twice(p.options, f, true);
  check_twice(p.conditions, f, false);
  check_twice(p.windows, f, true);
  run_settings(p, f, r);
  Variables vars;
  std::vector<std::size_t> first_call;
  const bool tables_ok = apply_tables(p, f, first_call);
  if (tables_ok && p.equations.size() <= MAXDGL + 1 &&
      compile_equations(p.equations, first_call, f, vars)) {
    ModLines lines = mod_lines(zv, p, vars, f);
    r.mod_text = std::move(lines.text);
    origin = std::move(lines.origin);
  } else {
    // Without the variables the names of options and windows are still checked.
    ModLines ignored;
    option_lines(p, f, ignored);
    window_lines(p, f, ignored);
  }
  f.move_into(r);
  if (!r.faults.empty()) r.mod_text.clear();
  return r;
}

// ---- Writing ----------------------------------------------------------------------

// The lines of a .MOD text, without their line ends.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
  }
  return lines;
}

// Notes what the readable form would not give back exactly.
class Writer {
 public:
  Writer(std::vector<std::string>& notes) : notes_(notes) {}
  void line(std::string_view s = {}) { text_.append(s).append("\n"); }
  // TEXT as an entry's text: notes blanks around it and a "#" (which would start a comment).
  std::string_view keep(std::string_view text, std::string_view where) {
    if (!text.empty() &&
        (text.front() == ' ' || text.back() == ' ' || text.front() == '\t' || text.back() == '\t'))
      notes_.push_back(std::string(where) + ": blanks around the text are not kept");
    if (text.find('#') != std::string_view::npos)
      notes_.push_back(std::string(where) + ": \"#\" would start a comment");
    return text;
  }
  void note(std::string text) { notes_.push_back(std::move(text)); }
  std::string take() { return std::move(text_); }

 private:
  std::vector<std::string>& notes_;
  std::string text_;
};

// The section of .MOD lines from FROM up to the next separator; FROM moves past it.
std::vector<std::string> mod_section(const std::vector<std::string>& lines, std::size_t& from) {
  std::vector<std::string> s;
  while (from < lines.size() && lines[from] != MODSEPARATOR) s.push_back(lines[from++]);
  ++from;
  return s;
}

// The neutral value of a function or substitution, which a readable model leaves out.
std::string neutral_value_text() {
  return fixed_form(NORMALVKNK.DIG, NORMALVKNK.VK, NORMALVKNK.NK);
}

void write_values(const MODDESCR& m, const std::vector<std::string>& values, Writer& w) {
  w.line("values:");
  for (std::size_t i = 0; i < values.size() && i < static_cast<std::size_t>(m.NOFVAR); ++i) {
    const VARDESCRTYPE& v = m.VDESCR[i];
    const std::string_view text = strip_blanks(values[i]);
    if ((v.VTYPE == VFUNC || v.VTYPE == VSUBST) && text == neutral_value_text()) continue;
    if (is_hidden_name(v.NAME.view())) continue;  // computed at the start of each run
    w.line("  " + v.NAME.str() + " = " + std::string(text));
  }
}

void write_options(const std::vector<std::string>& options, Writer& w) {
  w.line("options:");
  for (std::size_t k = 0; k < options.size() && k < kOptionNames.size(); ++k)
    w.line(std::string("  ") + kOptionNames[k] + " = " + std::string(strip_blanks(options[k])));
}

void write_records(const MODDESCR& m, const std::vector<std::string>& records, Writer& w) {
  std::string names;
  for (const std::string& r : records) {
    int k = -1;
    std::string_view t = strip_blanks(r);
    std::from_chars(t.data(), t.data() + t.size(), k);
    if (k < 0 || k >= m.NOFVAR) continue;
    names += (names.empty() ? "" : ", ") + m.VDESCR[k].NAME.str();
  }
  if (!names.empty()) w.line("record: " + names);
}

// A policy section: "first SEP second" for each "first @ second" line.
void write_policy(std::string_view heading, const std::vector<std::string>& lines,
                  std::string_view sep, char forbidden, Writer& w) {
  if (lines.empty()) return;
  w.line();
  w.line(std::string(heading) + ":");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t at = lines[i].find('@');
    const std::string_view first = strip_blanks(std::string_view(lines[i]).substr(0, at));
    const std::string_view second = at == std::string::npos
                                        ? std::string_view()
                                        : strip_blanks(std::string_view(lines[i]).substr(at + 1));
    const std::string where = std::string(heading) + " " + std::to_string(i + 1);
    if (first.find(forbidden) != std::string_view::npos)
      w.note(where + ": \"" + std::string(1, forbidden) + "\" in its first part");
    // "record : ..." would open the record section instead.
    if (sep == " : " && is_section_word(first))
      w.note(where + ": \"" + std::string(first) + "\" is the name of a section");
    w.line("  " + std::string(w.keep(first, where)) + std::string(sep) +
           std::string(w.keep(second, where)));
  }
}

// The window section, left out when every window keeps its default placement.
void write_windows(const std::vector<std::string>& lines, Writer& w) {
  const auto model = std::make_unique<MODDESCR>();
  MODDESCR& defaults = *model;
  INITMOD(defaults);
  bool all_default = lines.size() == kWindowNames.size();
  for (std::size_t k = 0; all_default && k < lines.size(); ++k)
    all_default = lines[k] == window_line_text(defaults.WINTAB[k + 1]);
  if (all_default) return;
  w.line();
  w.line("windows:");
  for (std::size_t k = 0; k < lines.size() && k < kWindowNames.size(); ++k)
    w.line(std::string("  ") + kWindowNames[k] + " = " + lines[k]);
  if (lines.size() != kWindowNames.size())
    w.note("windows: " + std::to_string(lines.size()) + " window lines, 7 are written back");
}

}  // namespace

bool is_readable_model_name(std::string_view PATH) {
  if (PATH.size() < kReadableExtension.size()) return false;
  const std::string_view ext = PATH.substr(PATH.size() - kReadableExtension.size());
  return normal_word(ext) == kReadableExtension;
}

bool looks_readable(std::string_view BYTES) {
  if (!BYTES.starts_with("Zo")) return true;
  if (BYTES.starts_with("Zorvek Model")) return false;
  return BYTES.find(MODSEPARATOR) == std::string_view::npos;
}

ReadableRead read_readable_model(const ZVDATA& zv, std::string_view TEXT) {
  std::vector<std::pair<int, int>> origin;
  return read_with_origin(zv, TEXT, origin);
}

void load_readable_bytes(ZVDATA& zv, std::string_view BYTES, std::vector<ReadableFault>& FAULTS,
                         int& MORE) {
  std::vector<std::pair<int, int>> origin;
  ReadableRead r = read_with_origin(zv, BYTES, origin);
  MORE = r.more_faults;
  if (!r.faults.empty()) {
    INITMOD(*zv.DPTR);
    zv.GMOD = zv.DPTR;
    zv.GERROR = r.faults.front().code;
    FAULTS = std::move(r.faults);
    return;
  }
  ModelLoadInfo info;
  info.large = true;  // the readable form is not bound by what a .MOD file holds
  load_model_bytes(zv, r.mod_text, info);
  if (zv.GERROR == ERROK || zv.GERROR == IFNOTSTABIL) {
    // Taken with the model, as its options are; the .MOD loader set the defaults.
    zv.GMETHOD = r.method;
    zv.GABSTOL = r.abs_tol;
    return;
  }
  // A fault the .MOD loader found (a loop or random text, an option value): the
  // place it came from in the readable text.
  const int at = info.place.line;
  ReadableFault f;
  f.code = zv.GERROR;
  if (at > 0 && at < static_cast<int>(origin.size())) {
    f.line = origin[static_cast<std::size_t>(at)].first;
    f.column = origin[static_cast<std::size_t>(at)].second;
  }
  f.text = MAKEERROR(zv.LANGUAGE, f.code).str();
  if (f.code == CSTCOMSTACKOFLOW)
    f.text += " - " + load_detail_text(zv.LANGUAGE, LDFORMULATOOLONG, CSSIZE - 1);
  const std::string why =
      load_detail_text(zv.LANGUAGE, info.place.detail, info.place.number1, info.place.number2);
  if (!why.empty()) f.text += ": " + why;
  FAULTS.push_back(std::move(f));
}

std::string readable_model_text(const ZVDATA& zv, std::vector<std::string>& NOTES) {
  const std::vector<std::string> lines = split_lines(model_file_text(zv));
  const MODDESCR& m = zv.ACTMOD;
  Writer w(NOTES);
  std::size_t at = 2;
  if (lines.size() < 2) return {};
  w.line("# Zorvek model; the format is described in docs/model_format.md");
  const std::string_view name = lines[1];
  if (name != trim_end(name.substr(first_text(name))))
    w.note("model: blanks around the name are not kept");
  w.line(name.empty() ? std::string("model:") : "model: " + std::string(name));
  w.line();
  w.line("equations:");
  const std::vector<std::string> equations = mod_section(lines, at);
  for (std::size_t i = 0; i < equations.size(); ++i)
    w.line("  " + std::string(w.keep(equations[i], "equation " + std::to_string(i + 1))));
  w.line();
  write_values(m, mod_section(lines, at), w);
  w.line();
  write_options(mod_section(lines, at), w);
  if (zv.GMETHOD != 0 && zv.GMETHOD < methods().size())
    w.line("  " + std::string(kMethodOption) + " = " + method_at(zv.GMETHOD).name);
  if (zv.GABSTOL != kDefaultAbsTol)
    w.line("  " + std::string(kAbsTolOption) + " = " + shortest_text(zv.GABSTOL));
  const std::vector<std::string> records = mod_section(lines, at);
  if (!records.empty()) w.line();
  write_records(m, records, w);
  write_policy("conditions", mod_section(lines, at), " = ", '=', w);
  write_policy("value changes", mod_section(lines, at), " : ", ':', w);
  write_policy("equation changes", mod_section(lines, at), " : ", ':', w);
  std::vector<std::string> windows(
      lines.begin() + static_cast<std::ptrdiff_t>(std::min(at, lines.size())), lines.end());
  write_windows(windows, w);
  for (std::string& n : NOTES) n = latin1_to_utf8(n);
  return latin1_to_utf8(w.take());
}

void note_settings_a_mod_file_loses(const ZVDATA& zv, std::vector<std::string>& NOTES) {
  const std::string why = " is kept only in the readable form (" + std::string(kReadableExtension) +
                          "); a .MOD file runs with the default";
  if (zv.GMETHOD != 0 && zv.GMETHOD < methods().size())
    NOTES.push_back("options: " + std::string(kMethodOption) + " = " + method_at(zv.GMETHOD).name +
                    why);
  if (zv.GABSTOL != kDefaultAbsTol)
    NOTES.push_back("options: " + std::string(kAbsTolOption) + " = " + shortest_text(zv.GABSTOL) +
                    why);
}

std::string readable_fault_line(ZVDATA& zv, std::string_view FILE, const ReadableFault& F) {
  std::string place;
  if (!FILE.empty()) place = std::string(FILE) + ":";
  place += std::to_string(F.line) + ":" + std::to_string(F.column) + ": ";
  std::string code_word = std::string(group_prefix(zv.LANGUAGE, F.code)) +
                          std::string(caption_word(zv.LANGUAGE, SEVERE)) + " " +
                          ERRTOSTR(F.code).str();
  return place + latin1_to_utf8(code_word + ": " + F.text);
}

}  // namespace zv
