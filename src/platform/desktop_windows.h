// The windows service: other programs' top-level windows, named by the handle values those
// programs publish (decimal numbers in their settings). Texts are UTF-8. Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ofc {

// A window handle as a 32-bit program holds it.
using WindowHandle = int32_t;

class DesktopWindows {
 public:
  virtual ~DesktopWindows() = default;
  // The title of the window, at most maxUnits UTF-16 code units of it; empty when the handle
  // names no window.
  virtual std::string windowText(WindowHandle window, size_t maxUnits) = 0;
  // Sends WM_COPYDATA (wParam 0) with a copy-data record of dwData and the bytes (cbData is
  // their count), and waits until the window has handled it. Nothing is sent when the handle
  // names no window.
  virtual void sendCopyData(WindowHandle window, uint32_t dwData, std::string_view bytes) = 0;
};

DesktopWindows& systemDesktopWindows();

}  // namespace ofc
