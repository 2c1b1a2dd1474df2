// The core keeps its texts as single-byte Windows-1252; the terminal and Qt speak
// UTF-8. These convert at those edges.
#pragma once

#include <string>
#include <string_view>

namespace zv {

// Windows-1252 bytes to UTF-8. The five bytes Windows-1252 leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same number,
// so they survive the way back.
std::string latin1_to_utf8(std::string_view s);

// UTF-8 to Windows-1252. A character Windows-1252 cannot hold, and each byte of a
// malformed sequence, becomes '?'.
std::string utf8_to_latin1(std::string_view s);

}  // namespace zv
