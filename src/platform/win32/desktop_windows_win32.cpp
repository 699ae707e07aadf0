/*
 * Reads window captions and sends WM_COPYDATA to other windows, naming each window by a 32-bit
 * value that handle() widens. Both methods check IsWindow first: for a value that names no window
 * they answer empty or do nothing.
 */
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/code_pages.h"
#include "platform/desktop_windows.h"

namespace ofc {
namespace {

// A 32-bit handle value as the system takes it (sign-extended where handles are wider).
HWND handle(WindowHandle window) {
  return reinterpret_cast<HWND>(static_cast<intptr_t>(window));
}

class Win32DesktopWindows : public DesktopWindows {
 public:
  std::string windowText(WindowHandle window, size_t maxUnits) override {
    if (!IsWindow(handle(window)) || maxUnits == 0) return std::string();
    // The count includes the terminating zero.
    std::wstring buffer(maxUnits + 1, L'\0');
    // GetWindowTextW returns the units it copied, without the zero, so at most maxUnits; a failure
    // returns 0 and gives an empty string.
    const int length =
        GetWindowTextW(handle(window), buffer.data(), static_cast<int>(buffer.size()));
    return utf16ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(buffer.data()), length));
  }

  void sendCopyData(WindowHandle window, uint32_t dwData, std::string_view bytes) override {
    if (!IsWindow(handle(window))) return;
    COPYDATASTRUCT data = {};
    data.dwData = dwData;
    data.cbData = static_cast<DWORD>(bytes.size());
    data.lpData = const_cast<char*>(bytes.data());
    // SendMessageW returns only after the receiver has handled the message, so bytes need to stay
    // valid only for the length of this call.
    SendMessageW(handle(window), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  }
};

}  // namespace

DesktopWindows& systemDesktopWindows() {
  static Win32DesktopWindows windows;
  return windows;
}

}  // namespace ofc
