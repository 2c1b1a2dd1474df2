#include "commands/option_rules.h"

#include <charconv>

namespace zv {

std::string read_whole_number(const WholeNumberRule& rule, std::string_view text,
                              std::uint64_t& v) {
  const std::string quoted = "'" + std::string(text) + "'";
  // Digits only: from_chars alone would take a sign-free prefix and leave the rest.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return quoted + " is not a whole number";
  std::uint64_t got = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), got);
  const std::string range = " is not a whole number from " + std::to_string(rule.low) + " to " +
                            std::to_string(rule.high);
  // A number past 2^64 - 1 is refused, never taken as the largest one.
  if (ec != std::errc() || end != text.data() + text.size()) return quoted + range;
  if (got < rule.low || got > rule.high) return quoted + range;
  v = got;
  return {};
}

std::string read_language(std::string_view word, LANGUAGETYPE& language) {
  std::string words;
  for (const LanguageWord& l : kLanguages) {
    if (word == l.word) {
      language = l.language;
      return {};
    }
    words += words.empty() ? l.word : std::string(" or ") + l.word;
  }
  return "'" + std::string(word) + "' is not " + words;
}

}  // namespace zv
