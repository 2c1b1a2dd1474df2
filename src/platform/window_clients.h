// What the window system calls back: the frame for its menu commands, messages and
// closing, a document window for painting and the mouse.
#pragma once

#include <cstdint>

#include "platform/canvas.h"

namespace zv::platform {

// Windows message numbers the frame reacts to besides its registered ones.
inline constexpr std::uint16_t WM_ACTIVATE = 0x0006;
inline constexpr std::uint16_t WM_NCACTIVATE = 0x0086;

class FrameClient {
 public:
  virtual ~FrameClient() = default;
  // A menu command (never one of the platform's own arrange commands).
  virtual void command(int id) = 0;
  // A registered message or WM_ACTIVATE sent or broadcast to the frame.
  virtual void message(std::uint16_t msg, std::uintptr_t wparam, std::intptr_t lparam) = 0;
  // Asked before the frame closes; false keeps it open.
  virtual bool can_close() = 0;
  // The frame is going away; the last chance to save settings.
  virtual void destroyed() = 0;
  // The mouse moved over the frame (the frame shows its cursor).
  virtual void mouse_move() {}
  // A run has new result rows to show.
  virtual void redraw_results() {}
};

// A document window or a tool window of the frame.
class DocumentClient {
 public:
  virtual ~DocumentClient() = default;
  // Draws the window's contents in document coordinates (already scrolled).
  virtual void paint(Canvas& canvas) = 0;
  // Asked before the window closes; false keeps it open.
  virtual bool can_close() { return true; }
  virtual void resized(int width, int height) { (void)width, (void)height; }
  // Mouse events in document coordinates.
  virtual void mouse_down(int x, int y) { (void)x, (void)y; }
  virtual void mouse_move(int x, int y, bool button_held) { (void)x, (void)y, (void)button_held; }
  virtual void double_click(int x, int y) { (void)x, (void)y; }
  virtual void mouse_up(int x, int y) { (void)x, (void)y; }
  // The window became the active window (true) or lost that (false).
  virtual void activated(bool active) { (void)active; }
  // A registered message sent to this window.
  virtual void message(std::uint16_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
    (void)msg, (void)wparam, (void)lparam;
  }
};

}  // namespace zv::platform
