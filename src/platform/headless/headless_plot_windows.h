// Plot windows kept in memory: tests read back every figure a window was shown,
// every file rendered and every copy to the clipboard.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/plot_windows.h"

namespace zv::platform::headless {

struct PlotWindowRecord {
  DocumentDesc desc;
  PlotFigure figure;  // as last shown
  int updates = 0;    // figures shown after the first
};

struct PlotFileRecord {
  PlotFigure figure;
  int width = 0, height = 0;
  std::string path;
  ImageFormat format = ImageFormat::PNG;
};

class HeadlessPlotWindows : public PlotWindows {
 public:
  WindowId open_plot(const DocumentDesc& desc, const PlotFigure& figure) override;
  bool update_plot(WindowId id, const PlotFigure& figure) override;
  bool plot_open(WindowId id) const override { return windows_.count(id) != 0; }
  bool render_plot(const PlotFigure& figure, int width, int height, const std::string& path,
                   ImageFormat format, std::string& error) override;
  bool copy_plot(const PlotFigure& figure, int width, int height) override;
  void set_live_refresh(std::function<void()> refresh, int interval_ms) override;
  // A pump of the message queue at `now` ms: the live refresh runs when due.
  void pump(std::uint32_t now);

  // ---- Scripting the user ----
  // The user closes plot window `id`.
  void close_plot(WindowId id) { windows_.erase(id); }
  // Renders fail from now on (a full disk), or work again.
  void fail_renders(bool fail) { fail_renders_ = fail; }

  // ---- Reading back ----
  const std::map<WindowId, PlotWindowRecord>& windows() const { return windows_; }
  const PlotWindowRecord* window(WindowId id) const;
  const std::vector<PlotFileRecord>& files() const { return files_; }
  const std::vector<PlotFigure>& copies() const { return copies_; }

 private:
  // Far from the ids of other document windows, so the two never meet.
  WindowId next_id_ = 10000;
  std::map<WindowId, PlotWindowRecord> windows_;
  std::vector<PlotFileRecord> files_;
  std::vector<PlotFigure> copies_;
  bool fail_renders_ = false;
  std::function<void()> refresh_;
  int interval_ms_ = 0;
  std::uint32_t last_refresh_ = 0;
};

// The headless window system with plot windows.
class HeadlessPlotPlatform : public HeadlessPlatform {
 public:
  PlotWindows* plot_windows() override { return &plots_; }
  HeadlessPlotWindows& plots() { return plots_; }
  void pump_messages() override {
    HeadlessPlatform::pump_messages();
    plots_.pump(tick_count());
  }

 private:
  HeadlessPlotWindows plots_;
};

}  // namespace zv::platform::headless
