// The control's window while it is in-place active: a child of the container's window whose
// creation runs the control's activation and whose painting draws the control's picture (a
// white rectangle with the inscribed ellipse), the same picture IViewObject2::Draw gives.
#pragma once

#include <windows.h>

#include <functional>

namespace ofc::ax {

// Draws the control's picture into `bounds` of the device context.
void drawControl(HDC dc, const RECT& bounds);

class ControlWindow {
 public:
  ControlWindow() = default;
  ControlWindow(const ControlWindow&) = delete;
  ControlWindow& operator=(const ControlWindow&) = delete;
  ~ControlWindow() { destroy(); }

  // Creates the window in `parent` at `position`; onCreated runs inside its WM_CREATE. False
  // when the window cannot be created.
  bool create(HWND parent, const RECT& position, std::function<void()> onCreated);
  void destroy();
  void move(const RECT& position);
  HWND handle() const { return window_; }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
  std::function<void()> onCreated_;
};

}  // namespace ofc::ax
