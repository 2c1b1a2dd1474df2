#include "base/text_encoding.h"

#include <cstdint>

namespace zv {
namespace {

// Characters of the bytes 0x80..0x9F; the unassigned ones keep their own number.
constexpr char32_t kHighChars[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

// The character a Windows-1252 byte stands for.
char32_t decode_byte(unsigned char b) {
  return (b >= 0x80 && b <= 0x9F) ? kHighChars[b - 0x80] : char32_t{b};
}

// The Windows-1252 byte of a character, or '?' when it has none.
char encode_char(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i)
    if (kHighChars[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}

// Appends the UTF-8 form of a character below U+10000.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// What a lead byte says of its UTF-8 sequence: the length (0 for a byte that opens
// none) and the smallest character such a sequence may hold.
struct SequenceShape {
  std::size_t len;
  char32_t min;
};

SequenceShape sequence_shape(unsigned char lead) {
  if (lead < 0x80) return {1, 0};
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80};
  if (lead >= 0xE0 && lead <= 0xEF) return {3, 0x800};
  if (lead >= 0xF0 && lead <= 0xF4) return {4, 0x10000};
  return {0, 0};
}

// Decodes one well-formed UTF-8 sequence at s[i]; returns its length, or 0 when the
// bytes there are not one (stray continuation, overlong form, surrogate, too large).
std::size_t decode_utf8(std::string_view s, std::size_t i, char32_t& c) {
  const auto lead = static_cast<unsigned char>(s[i]);
  const auto [len, min] = sequence_shape(lead);
  if (len == 0 || i + len > s.size()) return 0;
  c = len == 1 ? lead : lead & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if (!is_continuation(b)) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

std::string latin1_to_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 4);
  for (char ch : s) append_utf8(out, decode_byte(static_cast<unsigned char>(ch)));
  return out;
}

std::string utf8_to_latin1(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t c = 0;
    const std::size_t len = decode_utf8(s, i, c);
    out += len == 0 ? '?' : encode_char(c);
    i += len == 0 ? 1 : len;
  }
  return out;
}

}  // namespace zv
