#include "base/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace zv {
namespace {

TEST(Latin1ToUtf8, MapsEachByteToItsCharacter) {
  const std::pair<std::string, std::string> cases[] = {
      {"abc", "abc"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"\xfc", "\xc3\xbc"},      // ü
      {"\xdc", "\xc3\x9c"},      // Ü
      {"\xdf", "\xc3\x9f"},      // ß
      {"\xa0", "\xc2\xa0"},      // no-break space
      {"\xff", "\xc3\xbf"},      // ÿ
      {"\x80", "\xe2\x82\xac"},  // €
      {"\x85", "\xe2\x80\xa6"},  // …
      {"\x9f", "\xc5\xb8"},      // Ÿ
      {"\x81", "\xc2\x81"},      // unassigned: kept as the control character
      {"Schlie\xdf"
       "en",
       "Schlie\xc3\x9f"
       "en"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(latin1_to_utf8(in), out) << in;
}

TEST(Utf8ToLatin1, EveryByteSurvivesTheRoundTrip) {
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(utf8_to_latin1(latin1_to_utf8(one)), one) << b;
  }
}

TEST(Utf8ToLatin1, UnmappableCharactersBecomeOneQuestionMark) {
  const std::pair<std::string, std::string> cases[] = {
      {"\xe4\xb8\xad", "?"},  // CJK character
      {"a\xf0\x9f\x98\x80"
       "b",
       "a?b"},            // emoji, four bytes
      {"\xc4\x80", "?"},  // U+0100
      {"\xc2\x80", "?"},  // U+0080: its byte stands for the euro sign
      {"\xe2\x82\xac"
       "5",
       "\x80"
       "5"},  // the euro sign itself maps
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(utf8_to_latin1(in), out) << in;
}

TEST(Utf8ToLatin1, EachByteOfAMalformedSequenceBecomesAQuestionMark) {
  const std::pair<std::string, std::string> cases[] = {
      {"\x80", "?"},                 // stray continuation
      {"a\xc3", "a?"},               // cut off at the end
      {"\xe2\x82", "??"},            // cut off after two of three bytes
      {"a\xc3(b", "a?(b"},           // lead byte without continuation
      {"\xc0\xaf", "??"},            // overlong '/'
      {"\xe0\x80\xaf", "???"},       // overlong in three bytes
      {"\xed\xa0\x80", "???"},       // surrogate
      {"\xf4\x90\x80\x80", "????"},  // above U+10FFFF
      {"\xf5\x80", "??"},            // lead byte that opens nothing
      {"\xff\xc3\xbc", "?\xfc"},     // recovers at the next good sequence
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(utf8_to_latin1(in), out) << in;
}

}  // namespace
}  // namespace zv
