// The rules for the whole-number options and the language of the batch commands,
// one line each, read by the command line and by the Python module's keywords so
// that both take and refuse the same values with the same words.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/model_types.h"

namespace zv {

// A whole-number option: its flag, its Python keyword and the values it takes.
struct WholeNumberRule {
  const char* flag;     // "--samples"
  const char* keyword;  // "samples"
  std::uint64_t low, high;
};

inline constexpr WholeNumberRule kSeedRule{"--seed", "seed", 0, UINT64_MAX};
inline constexpr WholeNumberRule kSamplesRule{"--samples", "samples", 1, 1000000000};
inline constexpr WholeNumberRule kJobsRule{"--jobs", "jobs", 1, 1024};
inline constexpr WholeNumberRule kMaxRunsRule{"--max-runs", "max_runs", 1, 1000000};

// Reads TEXT, decimal digits only, as a value RULE takes. Empty when it does (V is
// then the value), else why not, naming the text ("'2.7' is not a whole number",
// "'0' is not a whole number from 1 to 1024").
std::string read_whole_number(const WholeNumberRule& rule, std::string_view text, std::uint64_t& v);

// The languages of the messages, by the word --lang and language= take.
struct LanguageWord {
  const char* word;
  LANGUAGETYPE language;
};
inline constexpr LanguageWord kLanguages[] = {{"en", ENGLISH}, {"de", GERMAN}};

// Reads WORD as a language; empty when it is one, else why not.
std::string read_language(std::string_view word, LANGUAGETYPE& language);

}  // namespace zv
