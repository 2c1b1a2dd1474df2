/*
 * Keeps plot windows in a map keyed by ids counted from 10000, and logs each rendered file and
 * clipboard copy in a list instead of drawing anything. The live refresh runs from pump(), which
 * HeadlessPlotPlatform calls on every message pump with the platform clock.
 */
#include "platform/headless/headless_plot_windows.h"

namespace zv::platform::headless {

WindowId HeadlessPlotWindows::open_plot(const DocumentDesc& desc, const PlotFigure& figure) {
  const WindowId id = next_id_++;
  windows_[id] = PlotWindowRecord{desc, figure, 0};
  return id;
}

bool HeadlessPlotWindows::update_plot(WindowId id, const PlotFigure& figure) {
  auto it = windows_.find(id);
  if (it == windows_.end()) return false;
  it->second.figure = figure;
  // The figure given at opening is not counted, only later ones.
  ++it->second.updates;
  return true;
}

bool HeadlessPlotWindows::render_plot(const PlotFigure& figure, int width, int height,
                                      const std::string& path, ImageFormat format,
                                      std::string& error) {
  if (fail_renders_) {
    // Nothing is recorded in files_ for a failed render.
    error = "No space left on device";
    return false;
  }
  files_.push_back({figure, width, height, path, format});
  return true;
}

bool HeadlessPlotWindows::copy_plot(const PlotFigure& figure, int width, int height) {
  (void)width, (void)height;
  copies_.push_back(figure);
  return true;
}

void HeadlessPlotWindows::set_live_refresh(std::function<void()> refresh, int interval_ms) {
  refresh_ = std::move(refresh);
  interval_ms_ = interval_ms;
}

void HeadlessPlotWindows::pump(std::uint32_t now) {
  // last_refresh_ starts at 0. With an interval of 100 and pumps at 50, 100, 150 and 200, the
  // refresh runs at 100 and at 200.
  if (!refresh_ || now - last_refresh_ < static_cast<std::uint32_t>(interval_ms_)) return;
  last_refresh_ = now;
  refresh_();
}

const PlotWindowRecord* HeadlessPlotWindows::window(WindowId id) const {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : &it->second;
}

}  // namespace zv::platform::headless
