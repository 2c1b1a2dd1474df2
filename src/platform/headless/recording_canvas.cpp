/*
 * Records each drawing call as a DrawOp in ops_ instead of drawing it. Each op is stamped with the
 * pen, brush, text colour, background and font set last, so tests can read back what a paint
 * produced and count the operations by kind.
 */
#include "platform/headless/recording_canvas.h"

#include <algorithm>

namespace zv::platform::headless {

void RecordingCanvas::set_pen(Rgb colour, int width) {
  pen_ = colour;
  pen_width_ = width;
}

void RecordingCanvas::rectangle(int left, int top, int right, int bottom) {
  DrawOp op{DrawKind::RECTANGLE, left, top, right, bottom, pen_, brush_, pen_width_, {}, {}};
  ops_.push_back(op);
}

void RecordingCanvas::move_to(int x, int y) {
  cur_x_ = x;
  cur_y_ = y;
}

// Records a LINE from the current position to (x, y) and then moves there, so calls chain:
// move_to(0, 0), line_to(5, 0), line_to(5, 5) records (0,0)-(5,0) and (5,0)-(5,5).
void RecordingCanvas::line_to(int x, int y) {
  ops_.push_back(DrawOp{DrawKind::LINE, cur_x_, cur_y_, x, y, pen_, {}, pen_width_, {}, {}});
  move_to(x, y);
}

// The pixel takes its colour from the argument, not the pen, and the pen is left as it was.
void RecordingCanvas::set_pixel(int x, int y, Rgb colour) {
  ops_.push_back(DrawOp{DrawKind::PIXEL, x, y, x, y, colour, {}, 1, {}, {}});
}

void RecordingCanvas::text_out(int x, int y, std::string_view text) {
  ops_.push_back(
      DrawOp{DrawKind::TEXT, x, y, x, y, text_colour_, background_, 1, std::string(text), font_});
}

void RecordingCanvas::invert_rect(int left, int top, int right, int bottom) {
  ops_.push_back(DrawOp{DrawKind::INVERT, left, top, right, bottom, {}, {}, 1, {}, {}});
}

int RecordingCanvas::count(DrawKind kind) const {
  return static_cast<int>(std::count_if(ops_.begin(), ops_.end(),
                                        [kind](const DrawOp& op) { return op.kind == kind; }));
}

}  // namespace zv::platform::headless
