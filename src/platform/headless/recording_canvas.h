// A canvas that draws nothing and remembers every operation, so tests can check
// what a window or the start-up picture would have shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.h"

namespace zv::platform::headless {

enum class DrawKind : std::uint8_t { RECTANGLE, LINE, PIXEL, TEXT, INVERT };

struct DrawOp {
  DrawKind kind = DrawKind::LINE;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // LINE: from/to; PIXEL, TEXT: x1, y1
  Rgb colour;                          // pen (LINE, RECTANGLE border), pixel or text colour
  Rgb fill;                            // RECTANGLE brush, TEXT background
  int pen_width = 1;
  std::string text;  // TEXT only
  FontDesc font;     // TEXT only
};

class RecordingCanvas : public Canvas {
 public:
  void set_pen(Rgb colour, int width) override;
  void set_brush(Rgb colour) override { brush_ = colour; }
  void set_text_colour(Rgb colour) override { text_colour_ = colour; }
  void set_background_colour(Rgb colour) override { background_ = colour; }
  void set_font(const FontDesc& font) override { font_ = font; }

  void rectangle(int left, int top, int right, int bottom) override;
  void move_to(int x, int y) override;
  void line_to(int x, int y) override;
  void set_pixel(int x, int y, Rgb colour) override;
  void text_out(int x, int y, std::string_view text) override;
  void invert_rect(int left, int top, int right, int bottom) override;

  // The system font is 8 pixels wide and 16 high, as the list windows expect.
  int char_height() const override { return 16; }
  int text_width(std::string_view text) const override { return 8 * static_cast<int>(text.size()); }

  const std::vector<DrawOp>& ops() const { return ops_; }
  // Number of operations of one kind.
  int count(DrawKind kind) const;
  void clear() { ops_.clear(); }

 private:
  std::vector<DrawOp> ops_;
  Rgb pen_{0, 0, 0};
  int pen_width_ = 1;
  Rgb brush_{255, 255, 255};
  Rgb text_colour_{0, 0, 0};
  Rgb background_{255, 255, 255};
  FontDesc font_;
  int cur_x_ = 0, cur_y_ = 0;
};

}  // namespace zv::platform::headless
