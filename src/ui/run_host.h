// The host a run started from the desktop program sees.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "base/host.h"
#include "platform/platform.h"

namespace zv::ui {

// The host a run sees: the window system, except that a "$BREAK" policy opens
// the frame's interrupt dialog.
class RunHost final : public Host {
 public:
  RunHost(platform::Platform& platform, std::function<void()> interrupt)
      : platform_(platform), interrupt_(std::move(interrupt)) {}
  ~RunHost() override {
    if (pending_) platform_.redraw_results();
  }
  RunHost(const RunHost&) = delete;
  RunHost& operator=(const RunHost&) = delete;

  bool message_box(std::string_view title, std::string_view line, ERRLEVELTYPE level) override {
    return platform_.message_box(title, line, level);
  }
  void beep() override { platform_.beep(); }
  // Draws a redraw that waited once its time has come, then lets the window system work.
  void pump_messages() override {
    if (pending_ && platform_.tick_count() - drawn_at_ >= kRedrawMs) redraw_now();
    platform_.pump_messages();
  }
  std::uint32_t tick_count() override { return platform_.tick_count(); }
  // A run records far more rows than anyone can read: the result window is redrawn
  // at most every kRedrawMs while it goes on, and once more when it ends.
  bool results_due() override { return !drawn_ || platform_.tick_count() - drawn_at_ >= kRedrawMs; }
  void redraw_results() override {
    if (drawn_ && platform_.tick_count() - drawn_at_ < kRedrawMs) {
      pending_ = true;
      return;
    }
    redraw_now();
  }
  void interrupt_run(ZVDATA& zv) override {
    (void)zv;
    interrupt_();
  }

 private:
  static constexpr std::uint32_t kRedrawMs = 250;

  void redraw_now() {
    platform_.redraw_results();
    drawn_ = true;
    pending_ = false;
    drawn_at_ = platform_.tick_count();
  }

  platform::Platform& platform_;
  std::function<void()> interrupt_;
  bool drawn_ = false;    // the window has been redrawn in this run
  bool pending_ = false;  // a redraw waits for its time
  std::uint32_t drawn_at_ = 0;
};

}  // namespace zv::ui
