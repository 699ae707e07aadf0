// Real message boxes: a helper thread finds the box the test thread shows, reads its caption
// and text, and presses a button. Needs a display (the Wine runs get a virtual one).
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/code_pages.h"
#include "platform/notices.h"

namespace ofc {
namespace {

// The static control that holds a message box's text.
constexpr int kMessageBoxTextId = 0xFFFF;

struct SeenBox {
  bool found = false;
  std::string caption;
  std::string text;
};

std::string windowText(HWND window) {
  wchar_t buffer[512] = {};
  const int length = GetWindowTextW(window, buffer, 512);
  return utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), length));
}

BOOL CALLBACK findDialog(HWND window, LPARAM found) {
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (std::wstring(className) != L"#32770" || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// Waits for the message box of `thread`, then answers it with `button`.
SeenBox answerBox(DWORD thread, int button) {
  SeenBox seen;
  // A bound on the wait, so that a box that never comes fails the test instead of hanging it.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  HWND box = nullptr;
  while (!box && std::chrono::steady_clock::now() < giveUp) {
    EnumThreadWindows(thread, findDialog, reinterpret_cast<LPARAM>(&box));
    if (!box) Sleep(20);
  }
  if (!box) return seen;
  seen.found = true;
  seen.caption = windowText(box);
  seen.text = windowText(GetDlgItem(box, kMessageBoxTextId));
  PostMessageW(box, WM_COMMAND, button, 0);
  return seen;
}

TEST(PlatformNoticesWin32, ShowsTextAndCaptionAndAnswersTheButton) {
  struct Case {
    const char* text;
    const char* caption;
    unsigned style;
    int pressed;
  };
  const Case cases[] = {
      {"无法打开数据库: disk I/O error", "tipO", kNoticeOk, IDOK},
      {"查询表项不存在。", "温馨提示", MB_OKCANCEL, IDCANCEL},
      {"err", "-5-", MB_YESNO, IDYES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SeenBox seen;
    std::thread answerer(
        [&seen, &c, thread = GetCurrentThreadId()] { seen = answerBox(thread, c.pressed); });
    const int answer = systemNotices().show(c.text, c.caption, c.style);
    answerer.join();
    ASSERT_TRUE(seen.found) << "no message box appeared; answer " << answer;
    EXPECT_EQ(seen.caption, c.caption);
    EXPECT_EQ(seen.text, c.text);
    EXPECT_EQ(answer, c.pressed);
  }
}

TEST(PlatformNoticesWin32, NoCaptionShowsTheSystemDefault) {
  SeenBox seen;
  std::thread answerer([&seen, thread = GetCurrentThreadId()] { seen = answerBox(thread, IDOK); });
  EXPECT_EQ(systemNotices().show("text only", nullptr, kNoticeOk), kButtonOk);
  answerer.join();
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.text, "text only");
  EXPECT_FALSE(seen.caption.empty());
}

}  // namespace
}  // namespace ofc
