/*
 * Turns each smooth, delay1 or delay3 call in a formula into the name of its hidden output and
 * produces the equations that call adds; it also counts and names the hidden variables of a built
 * model. expand_hidden_calls reads the formula name by name, matches each name against the
 * operators' keywords and splits the call's two arguments. It expands the arguments first, so
 * inner calls take lower numbers. COUNTER is passed in by reference and only ever raised, so call
 * numbers keep rising across all the formulas of one model.
 */
#include "model/hidden_states.h"

#include <algorithm>
#include <cstdint>

#include "base/operators.h"

namespace zv {
namespace {

// What a call of each operator adds: the stem of its names and its stages.
struct HiddenKind {
  std::int16_t op;
  std::string_view stem;
  // 1 gives a single state named by stem and number; 3 adds an "a" and a "b" stage before it,
  // which is the most kStageSuffix allows.
  int stages;
};
constexpr HiddenKind kHiddenKinds[] = {
    {CSMOOTH, "$smooth", 1},
    {CDELAY1, "$delay1_", 1},
    {CDELAY3, "$delay3_", 3},
};

// Characters that end a name in a formula (as the compiler reads them).
bool ends_name(char c) {
  // Anything not listed here, such as '$', '_', '.' and digits, stays inside a name, so
  // "$delay3_2" is read as one name.
  constexpr std::string_view kTerminators = " #()*+,-/:;<=>[]^{}";
  return kTerminators.find(c) != std::string_view::npos;
}

// The kind a name (any letter case) calls, or null.
const HiddenKind* kind_called(std::string_view name) {
  for (const HiddenKind& k : kHiddenKinds) {
    const std::string_view word = operator_info(k.op)->keyword;
    if (word.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      // Only ASCII lowercase letters are raised, and the result is compared against the keyword
      // exactly as stored.
      const char c = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 32) : name[i];
      same = c == word[i];
    }
    if (same) return &k;
  }
  return nullptr;
}

// The arguments of the call whose "(" is at OPEN of TEXT, split at the commas
// outside inner brackets; END is left at its ")". False when it has no ")".
bool split_arguments(std::string_view text, std::size_t open, std::vector<std::string_view>& args,
                     std::size_t& end) {
  int depth = 0;
  std::size_t from = open + 1;
  for (std::size_t i = open + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(') ++depth;
    // A ")" at depth 0 closes the call, and any other ")" closes an inner bracket; for example
    // "(f(a,b), 2)" yields "f(a,b)" and " 2".
    if (c == ')' && depth-- == 0) {
      args.push_back(text.substr(from, i - from));
      end = i;
      return true;
    }
    if (c == ',' && depth == 0) {
      args.push_back(text.substr(from, i - from));
      from = i + 1;
    }
  }
  return false;
}

// The equations of call number K of kind H, its input X and time constant TAU
// (both expanded already), into OUT.
void add_equations(const HiddenKind& h, int k, const std::string& x, const std::string& tau,
                   std::vector<HiddenEquation>& out) {
  // Call 2 of delay3 with X "u" gives "$delay3_2in" = u, then states "$delay3_2a", "$delay3_2b"
  // and last "$delay3_2", its output.
  const std::string base = std::string(h.stem) + std::to_string(k);
  const std::string input = base + "in";
  out.push_back({input, NORMFUNC, x});
  // Each of the three stages takes a third of TAU; the brackets make a compound TAU divide as a
  // whole.
  const std::string divisor = h.stages == 1 ? "(" + tau + ")" : "((" + tau + ")/3)";
  static constexpr const char* kStageSuffix[] = {"a", "b"};
  std::string before = input;
  for (int s = 0; s < h.stages; ++s) {
    const std::string state = s + 1 == h.stages ? base : base + kStageSuffix[s];
    out.push_back({state, DGLFUNC, "(" + before + " - " + state + ")/" + divisor});
    before = state;
  }
}

}  // namespace

bool is_hidden_name(std::string_view NAME) { return !NAME.empty() && NAME[0] == '$'; }

bool calls_hidden_states(std::string_view POSTFIX) {
  for (const HiddenKind& k : kHiddenKinds) {
    const std::string_view text = operator_info(k.op)->postfix;
    for (std::size_t at = POSTFIX.find(text); at != std::string_view::npos;
         at = POSTFIX.find(text, at + 1)) {
      // A match counts only as a whole blank-separated token, so a longer token containing the
      // text is skipped.
      const bool starts = at == 0 || POSTFIX[at - 1] == ' ';
      const std::size_t after = at + text.size();
      if (starts && (after == POSTFIX.size() || POSTFIX[after] == ' ')) return true;
    }
  }
  return false;
}

std::string expand_hidden_calls(std::string_view TEXT, int& COUNTER,
                                std::vector<HiddenEquation>* OUT) {
  std::string result;
  std::size_t i = 0;
  while (i < TEXT.size()) {
    if (ends_name(TEXT[i])) {
      result += TEXT[i++];
      continue;
    }
    std::size_t j = i;
    while (j < TEXT.size() && !ends_name(TEXT[j])) ++j;
    const std::string_view name = TEXT.substr(i, j - i);
    std::size_t open = j;
    while (open < TEXT.size() && TEXT[open] == ' ') ++open;
    const HiddenKind* h = kind_called(name);
    std::vector<std::string_view> args;
    std::size_t end = 0;
    // Anything other than a two-argument call of these kinds is copied as typed, and scanning
    // resumes after the name.
    if (!h || open >= TEXT.size() || TEXT[open] != '(' || !split_arguments(TEXT, open, args, end) ||
        args.size() != 2) {
      result += name;
      i = j;
      continue;
    }
    const std::string x = expand_hidden_calls(args[0], COUNTER, OUT);
    const std::string tau = expand_hidden_calls(args[1], COUNTER, OUT);
    // The number is taken after the arguments are expanded.
    const int k = ++COUNTER;
    std::vector<HiddenEquation> mine;
    add_equations(*h, k, x, tau, mine);
    if (OUT) OUT->insert(OUT->end(), mine.begin(), mine.end());
    // The last state pushed is the call's output.
    result += mine.back().name;
    i = end + 1;
  }
  return result;
}

int hidden_calls_in(const MODDESCR& M) {
  int n = 0;
  for (int i = 0; i < M.NOFVAR && i <= MAXVAR; ++i) {
    const std::string_view name = M.VDESCR[i].NAME.view();
    // Only outputs end in a digit, since inputs end in "in" and stages in "a" or "b"; each call
    // therefore counts once.
    if (is_hidden_name(name) && name.back() >= '0' && name.back() <= '9') ++n;
  }
  return n;
}

int typed_equation_count(const MODDESCR& M) {
  const int all = std::min(M.equation_count(), MAXDGL + 1);
  int typed = all;
  for (int i = 0; i < M.equation_count() && i <= MAXVAR; ++i)
    if (is_hidden_name(M.VDESCR[i].NAME.view())) --typed;
  return std::max(typed, 0);
}

std::string hidden_input_name(std::string_view STATE) {
  std::string base(STATE);
  // Strips a stage letter, so "$delay3_2a" and "$delay3_2" both give "$delay3_2in".
  if (!base.empty() && !(base.back() >= '0' && base.back() <= '9')) base.pop_back();
  return base + "in";
}

}  // namespace zv
