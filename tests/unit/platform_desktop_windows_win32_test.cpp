// Other programs' windows, played by a window the test creates. Needs a display (the Wine runs
// get a virtual one).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop_windows.h"

namespace ofc {
namespace {

// One WM_COPYDATA delivery as the window procedure saw it: the message's wParam, the record's
// dwData and a copy of its cbData bytes.
struct CopyData {
  uintptr_t wParam;
  ULONG_PTR dwData;
  std::string bytes;
};

// Filled by recordCopyData and cleared in SetUp. It is global because a window procedure has no
// test object to reach.
std::vector<CopyData> received;

// Copies the payload while the message is being handled, since lpData is only valid during the
// call. It answers TRUE, and every other message goes to DefWindowProcW.
LRESULT CALLBACK recordCopyData(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    received.push_back(
        {wParam, data->dwData, std::string(static_cast<const char*>(data->lpData), data->cbData)});
    return TRUE;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class PlatformDesktopWindowsWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = recordCopyData;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"OfcTestMessenger";
    // From the second test on, the class already exists and registration fails. The result is
    // ignored, and CreateWindowExW uses the class already registered.
    RegisterClassW(&windowClass);
    // The title has surrounding spaces and mixes Chinese and ASCII, so the tests can see that
    // spaces are kept and how the limit counts.
    window_ = CreateWindowExW(0, L"OfcTestMessenger", L"  即时通讯 Messenger  ", WS_OVERLAPPED, 0,
                              0, 100, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window_, nullptr) << "no window: error " << GetLastError();
    received.clear();
  }
  void TearDown() override { DestroyWindow(window_); }

  WindowHandle handle() const {
    return static_cast<WindowHandle>(reinterpret_cast<intptr_t>(window_));
  }

  HWND window_ = nullptr;
};

TEST_F(PlatformDesktopWindowsWin32, ReadsTheTitleUpToTheLimit) {
  EXPECT_EQ(systemDesktopWindows().windowText(handle(), 128), "  即时通讯 Messenger  ");
  // A limit of 4 gives two spaces and two Chinese characters, so the limit counts characters, not
  // bytes of the result.
  EXPECT_EQ(systemDesktopWindows().windowText(handle(), 4), "  即时");
  EXPECT_EQ(systemDesktopWindows().windowText(handle(), 0), "");
}

TEST_F(PlatformDesktopWindowsWin32, SendsTheCopyDataRecord) {
  // Ten bytes with embedded NULs, so the check sees the full length that was sent and not a string
  // cut at the first NUL.
  const std::string command("o\0p\0e\0n\0\0\0", 10);
  systemDesktopWindows().sendCopyData(handle(), 727, command);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].wParam, 0u);
  EXPECT_EQ(received[0].dwData, 727u);
  EXPECT_EQ(received[0].bytes, command);
}

TEST_F(PlatformDesktopWindowsWin32, AHandleOfNoWindowGivesNothing) {
  // The handle now names no window. TearDown's second DestroyWindow on it simply fails.
  DestroyWindow(window_);
  EXPECT_EQ(systemDesktopWindows().windowText(handle(), 128), "");
  systemDesktopWindows().sendCopyData(handle(), 727, "x");
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(systemDesktopWindows().windowText(0, 128), "");
}

}  // namespace
}  // namespace ofc
