/*
 * Draws the start-up picture on a splash canvas: a black panel, then the curve read by
 * DISPLAYATTRAKTOR through read_point and read_int, then the yellow title. After a pause, black
 * 10-pixel-wide rectangles, stepping 7 pixels right, wipe the title, and a last wait follows.
 */
#include "ui/startup_picture.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string_view>

namespace zv::ui {
namespace {

constexpr platform::Rgb kBlack{0, 0, 0};
constexpr platform::Rgb kWhite{255, 255, 255};
constexpr platform::Rgb kYellow{255, 255, 0};
constexpr platform::Rgb kCurve{192, 192, 192};

// An integer with blanks (and a trailing CR) around it; false for anything else.
bool read_int(std::string_view text, int& value) {
  while (!text.empty() && (text.front() == ' ')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
  if (text.empty()) return false;
  // One leading plus is skipped, because from_chars does not accept it.
  if (text.front() == '+') text.remove_prefix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed, so "12a" fails.
  return ec == std::errc() && end == text.data() + text.size();
}

// x and y of one line of the curve file.
bool read_point(std::string_view line, int& x, int& y) {
  const std::size_t tab = line.find('\t');
  if (tab == std::string_view::npos) return false;
  return read_int(line.substr(0, tab), x) && read_int(line.substr(tab + 1), y);
}

}  // namespace

int DISPLAYATTRAKTOR(platform::Canvas& DC, int X0, int Y0, const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return 0;
  DC.set_pen(kCurve, 1);
  int points = 0;
  std::string line;
  while (std::getline(file, line)) {
    int x = 0, y = 0;
    if (!read_point(line, x, y)) continue;
    // The first point only moves the pen; y is flipped, so y = 10 at Y0 = 398 lands on row 388.
    if (points == 0) DC.move_to(X0 + x, Y0 - y);
    DC.line_to(X0 + x, Y0 - y);
    // Two pixels above and to the right thicken each point.
    DC.set_pixel(X0 + x, Y0 - y - 1, kCurve);
    DC.set_pixel(X0 + x + 1, Y0 - y, kCurve);
    ++points;
  }
  DC.set_pen(kWhite, 1);  // the pen that was selected before
  return points;
}

void show_startup_picture(platform::Platform& platform, const std::string& curve_path) {
  platform::Canvas* dc = platform.open_splash(40, 40, 520, 440);
  if (!dc) return;
  dc->set_brush(kBlack);
  dc->set_pen(kWhite, 1);
  dc->set_font({});
  dc->rectangle(40, 40, 520, 440);
  dc->set_background_colour(kBlack);
  dc->set_text_colour(kYellow);
  DISPLAYATTRAKTOR(*dc, 80, 398, curve_path);
  dc->set_background_colour(kBlack);
  dc->set_font({"helv", 40, 600});
  dc->text_out(192, 53, "Zorvek 1.6");
  // The wipe covers the whole title as the font draws it, descent and all.
  const int wipe_bottom = std::max(85, 53 + dc->char_height() + 1);
  const int wipe_right = std::max(392, 192 + dc->text_width("Zorvek 1.6") + 1);
  // With the minimum edge of 392 this gives (392 - 182 + 6) / 7 + 1 = 31 blocks, the last spanning
  // 382 to 392.
  const int blocks = (wipe_right - 182 + 6) / 7 + 1;
  dc->set_pen(kBlack, 2);
  platform.flush_splash();
  platform.delay(1400);
  for (int i = 0; i < blocks; ++i) {
    dc->rectangle(7 * i + 172, 50, 7 * i + 182, wipe_bottom);
    platform.flush_splash();
    platform.delay(1);
  }
  platform.delay(700);
}

}  // namespace zv::ui
