/*
 * Gives the in-place control a child window of a class registered once per process. The window
 * procedure links each window to its ControlWindow through GWLP_USERDATA: create passes the object
 * as the creation parameter, WM_NCCREATE stores it and sets window_, WM_CREATE runs the stored
 * callback, and WM_PAINT draws through drawControl. WM_NCDESTROY unlinks both sides, so handle()
 * becomes null even when the window is destroyed from outside.
 */
#include "activex/control_window.h"

#include "activex/module_state.h"

namespace ofc::ax {
namespace {

constexpr const wchar_t* kWindowClass = L"QuorvaneOfflineCacheCtrl";

// The class is registered once per process and stays: the module is not unloaded while one of
// its controls lives.
bool registerWindowClass(WNDPROC procedure) {
  // The static initializer runs once, so a failed registration is not retried; a class already
  // registered under this name counts as success.
  static const bool registered = [procedure] {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = moduleHandle();
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

}  // namespace

void drawControl(HDC dc, const RECT& bounds) {
  // The ellipse is drawn with whatever pen and brush the device context holds.
  FillRect(dc, &bounds, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  Ellipse(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
}

bool ControlWindow::create(HWND parent, const RECT& position, std::function<void()> onCreated) {
  // While a window exists, create does nothing and keeps the first callback.
  if (window_) return true;
  if (!registerWindowClass(&ControlWindow::procedure)) return false;
  onCreated_ = std::move(onCreated);
  CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, position.left,
                  position.top, position.right - position.left, position.bottom - position.top,
                  parent, nullptr, moduleHandle(), this);
  // The procedure sets window_ during CreateWindowExW, so the return value of that call is not
  // needed.
  return window_ != nullptr;
}

void ControlWindow::destroy() {
  if (window_) DestroyWindow(window_);
  window_ = nullptr;
}

void ControlWindow::move(const RECT& position) {
  if (window_) {
    MoveWindow(window_, position.left, position.top, position.right - position.left,
               position.bottom - position.top, TRUE);
  }
}

LRESULT CALLBACK ControlWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<ControlWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
  }
  // Messages that arrive before WM_NCCREATE find no pointer, so self may be null.
  auto* self = reinterpret_cast<ControlWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_CREATE:
      // No exception leaves the window procedure: a failed activation leaves the store as the
      // method layer left it.
      try {
        if (self && self->onCreated_) self->onCreated_();
      } catch (...) {
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT bounds;
      GetClientRect(window, &bounds);
      drawControl(dc, bounds);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_NCDESTROY:
      if (self) self->window_ = nullptr;
      // Clearing the pointer keeps any later message for this handle from reaching a ControlWindow
      // that may be gone.
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace ofc::ax
