/*
 * Draws through whichever QPainter is attached and keeps the pen, brush, font and colours in its
 * own fields. It pushes them onto each newly attached painter, so state set before painting still
 * takes effect. With no painter attached, every drawing call does nothing. text_out and set_pixel
 * change the painter's state only briefly and then put it back.
 */
#include "platform/qt/qt_canvas.h"

#include <QFontMetrics>

#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_text.h"

namespace zv::platform::qt {

QtCanvas::QtCanvas() : font_(fixed_pitch_font()), ascent_(QFontMetrics(font_).ascent()) {}

void QtCanvas::attach(QPainter* painter) {
  painter_ = painter;
  apply();
}

// Runs after each change of pen, brush or font and on attach, so the painter always matches the
// stored state. With no painter, the state waits for the next attach.
void QtCanvas::apply() {
  if (!painter_) return;
  painter_->setPen(QPen(to_qcolor(pen_), pen_width_));
  painter_->setBrush(QBrush(to_qcolor(brush_)));
  painter_->setFont(font_);
}

void QtCanvas::set_pen(Rgb colour, int width) {
  pen_ = colour;
  pen_width_ = width;
  apply();
}

void QtCanvas::set_brush(Rgb colour) {
  brush_ = colour;
  apply();
}

void QtCanvas::set_font(const FontDesc& font) {
  // An empty family selects the fixed-pitch font. A pixel height of 0 or less keeps the family's
  // default size.
  if (font.family.empty()) {
    font_ = fixed_pitch_font();
  } else {
    font_ = QFont(family_for(font.family));
    if (font.pixel_height > 0) font_.setPixelSize(font.pixel_height);
    font_.setWeight(static_cast<QFont::Weight>(font.weight));
  }
  // Re-measured on every font change, because text_out positions each string by it.
  ascent_ = QFontMetrics(font_).ascent();
  apply();
}

void QtCanvas::rectangle(int left, int top, int right, int bottom) {
  if (!painter_ || right <= left || bottom <= top) return;
  // The pen strokes inside the right and bottom edges, which are excluded.
  painter_->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

void QtCanvas::move_to(int x, int y) {
  x_ = x;
  y_ = y;
}

void QtCanvas::line_to(int x, int y) {
  if (painter_) painter_->drawLine(x_, y_, x, y);
  move_to(x, y);
}

void QtCanvas::set_pixel(int x, int y, Rgb colour) {
  if (!painter_) return;
  painter_->save();
  painter_->setPen(QPen(to_qcolor(colour), 1));
  painter_->drawPoint(x, y);
  painter_->restore();
}

// The y coordinate gives the top of the text, and adding the ascent gives the baseline Qt draws
// at. With an ascent of 12, text_out(0, 0) puts the baseline at y 12.
void QtCanvas::text_out(int x, int y, std::string_view text) {
  if (!painter_) return;
  // Only the pen and the background change: they are put back by hand, which
  // costs less than saving the painter's whole state for every text.
  const QPen pen = painter_->pen();
  const QBrush background = painter_->background();
  const Qt::BGMode mode = painter_->backgroundMode();
  painter_->setPen(to_qcolor(text_));
  painter_->setBackgroundMode(Qt::OpaqueMode);
  painter_->setBackground(QBrush(to_qcolor(background_)));
  painter_->drawText(x, y + ascent_, to_qt(text));
  painter_->setPen(pen);
  painter_->setBackground(background);
  painter_->setBackgroundMode(mode);
}

// XOR with white flips every colour bit, so inverting the same rectangle twice restores it.
void QtCanvas::invert_rect(int left, int top, int right, int bottom) {
  if (!painter_ || right <= left || bottom <= top) return;
  painter_->save();
  painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter_->fillRect(QRect(left, top, right - left, bottom - top), Qt::white);
  painter_->restore();
}

int QtCanvas::char_height() const { return QFontMetrics(font_).height(); }

int QtCanvas::text_width(std::string_view text) const {
  return QFontMetrics(font_).horizontalAdvance(to_qt(text));
}

}  // namespace zv::platform::qt
