// The canvas on a QPainter. It keeps the device-context state (pen, brush, font,
// colours, current position) itself, so it survives a change of painter.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>

#include "platform/canvas.h"

namespace zv::platform::qt {

class QtCanvas : public Canvas {
 public:
  QtCanvas();
  // Draws with `painter` from now on (nullptr: draws nothing).
  void attach(QPainter* painter);

  void set_pen(Rgb colour, int width) override;
  void set_brush(Rgb colour) override;
  void set_text_colour(Rgb colour) override { text_ = colour; }
  void set_background_colour(Rgb colour) override { background_ = colour; }
  void set_font(const FontDesc& font) override;

  void rectangle(int left, int top, int right, int bottom) override;
  void move_to(int x, int y) override;
  void line_to(int x, int y) override;
  void set_pixel(int x, int y, Rgb colour) override;
  void text_out(int x, int y, std::string_view text) override;
  void invert_rect(int left, int top, int right, int bottom) override;

  int char_height() const override;
  int text_width(std::string_view text) const override;

 private:
  void apply();

  QPainter* painter_ = nullptr;
  Rgb pen_{0, 0, 0};
  int pen_width_ = 1;
  Rgb brush_{255, 255, 255};
  Rgb text_{0, 0, 0};
  Rgb background_{255, 255, 255};
  QFont font_;
  int ascent_ = 0;  // of font_, kept since a result table draws a hundred texts at a time
  int x_ = 0, y_ = 0;
};

// The colour of an Rgb.
inline QColor to_qcolor(Rgb c) { return QColor(c.r, c.g, c.b); }

}  // namespace zv::platform::qt
