// The window-placement line of a model file ("5 @ 5 @ 330 @ 200 @ 0 @ 0 @ 4 @"),
// read by BUILDWINPOS: a line it takes holds seven 16-bit numbers that read the
// same when written out again; any other line leaves the placement alone.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "session/display_strings.h"

namespace zv::fuzzing {
namespace {

bool same(const WINDESCRTYPE& a, const WINDESCRTYPE& b) {
  return a.WMODE == b.WMODE && a.X == b.X && a.Y == b.Y && a.W == b.W && a.H == b.H &&
         a.XSCROLL == b.XSCROLL && a.YSCROLL == b.YSCROLL;
}

std::string line_of(const WINDESCRTYPE& w) {
  std::string s;
  for (int f :
       {int{w.X}, int{w.Y}, int{w.W}, int{w.H}, int{w.XSCROLL}, int{w.YSCROLL}, int{w.WMODE}})
    s += std::to_string(f) + " @ ";
  return s;
}

void read_placement(std::string_view text) {
  const WINDESCRTYPE before{WASFULL, 1, 2, 3, 4, 5, 6};
  WINDESCRTYPE w = before;
  MSGCODE code = ERROK;
  BUILDWINPOS(code, text, w);
  ZV_FUZZ_CHECK(code == ERROK || code == kWinPosUnreadable, "code");
  if (code != ERROK) {
    ZV_FUZZ_CHECK(same(w, before), "an unreadable line changes nothing");
    return;
  }
  ZV_FUZZ_CHECK(w.WMODE <= WASFULL, "a mode some window has");
  WINDESCRTYPE again = before;
  BUILDWINPOS(code, line_of(w), again);
  ZV_FUZZ_CHECK(code == ERROK && same(again, w), "written placement reads back");
}

}  // namespace
}  // namespace zv::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zv::fuzzing::read_placement(zv::fuzzing::as_text(data, size));
  return 0;
}
