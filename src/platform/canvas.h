// Drawing surface of a document window or of the start-up picture. Operations
// follow the device-context model: a current pen, brush, font and colours.
#pragma once

#include <string>
#include <string_view>

#include "platform/window_types.h"

namespace zv::platform {

struct FontDesc {
  std::string family;  // empty: the fixed-pitch system font
  int pixel_height = 0;
  int weight = 400;  // 400 normal, 700 bold
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual void set_pen(Rgb colour, int width) = 0;
  virtual void set_brush(Rgb colour) = 0;
  virtual void set_text_colour(Rgb colour) = 0;
  virtual void set_background_colour(Rgb colour) = 0;
  virtual void set_font(const FontDesc& font) = 0;

  // Outline with the pen, inside filled with the brush; right and bottom excluded.
  virtual void rectangle(int left, int top, int right, int bottom) = 0;
  virtual void move_to(int x, int y) = 0;
  // Line with the pen from the current position to (x, y), which becomes current.
  virtual void line_to(int x, int y) = 0;
  virtual void set_pixel(int x, int y, Rgb colour) = 0;
  // Text with its top-left corner at (x, y), on the background colour.
  virtual void text_out(int x, int y, std::string_view text) = 0;
  // Inverts the colours inside the rectangle.
  virtual void invert_rect(int left, int top, int right, int bottom) = 0;

  virtual int char_height() const = 0;
  virtual int text_width(std::string_view text) const = 0;
};

}  // namespace zv::platform
