/*
 * A background thread looks every 10 ms for a visible dialog-class window of this process, reads
 * its static text and caption, records both under the mutex, and posts a click on the chosen
 * button. It then waits until that box is gone before looking again, so each box is recorded once.
 * The constructor starts the thread before showing a captionless box of its own; the thread
 * answers that box, and the caption it records becomes the default that take() turns into none.
 * answerWith only changes the button used on later boxes. The destructor sets stop and joins the
 * thread.
 */
#include <windows.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "box_watcher.h"
#include "platform/code_pages.h"

namespace ofc {
namespace {

std::string utf8(const std::wstring& text) {
  return utf16ToUtf8(std::u16string(text.begin(), text.end()));
}

std::wstring windowText(HWND window) {
  wchar_t buffer[4096];
  const int length = GetWindowTextW(window, buffer, static_cast<int>(std::size(buffer)));
  // GetWindowTextW returns 0 on failure or for empty text, which gives an empty string. Longer
  // text is cut to 4095 characters.
  return std::wstring(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

std::wstring className(HWND window) {
  wchar_t buffer[64];
  const int length = GetClassNameW(window, buffer, static_cast<int>(std::size(buffer)));
  return std::wstring(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

BOOL CALLBACK findBox(HWND window, LPARAM found) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // Windows of other processes, hidden windows and windows of any other class are skipped.
  // Returning FALSE ends the enumeration at the first match.
  if (process != GetCurrentProcessId() || !IsWindowVisible(window) ||
      className(window) != L"#32770") {
    return TRUE;
  }
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// The message text is the box's one static control with text (the icon has none).
BOOL CALLBACK findText(HWND child, LPARAM text) {
  if (className(child) != L"Static") return TRUE;
  std::wstring value = windowText(child);
  if (value.empty()) return TRUE;
  *reinterpret_cast<std::wstring*>(text) = std::move(value);
  return FALSE;
}

}  // namespace

struct BoxWatcher::State {
  std::mutex mutex;
  std::vector<SeenBox> seen;
  std::optional<std::string> defaultCaption;
  std::atomic<int> answer{IDOK};
  std::atomic<bool> stop{false};
  std::thread thread;

  void watch() {
    while (!stop) {
      HWND box = nullptr;
      EnumWindows(findBox, reinterpret_cast<LPARAM>(&box));
      if (!box) {
        Sleep(10);
        continue;
      }
      std::wstring text;
      EnumChildWindows(box, findText, reinterpret_cast<LPARAM>(&text));
      {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back({utf8(text), utf8(windowText(box))});
      }
      const int wanted = answer;
      // If the box lacks the requested button, OK is pressed instead. For example, answer 2 on an
      // OK-only box posts 1.
      const int button = GetDlgItem(box, wanted) ? wanted : IDOK;
      // The click is posted rather than sent, so this thread never blocks inside the box's modal
      // loop. The lParam carries the button's handle, as a real click would.
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
      while (!stop && IsWindow(box) && IsWindowVisible(box)) Sleep(5);
    }
  }
};

BoxWatcher::BoxWatcher() : state_(std::make_unique<State>()) {
  state_->thread = std::thread([state = state_.get()] { state->watch(); });
  // A box without a caption shows the system's default one: learn it here.
  MessageBoxW(nullptr, L"", nullptr, MB_OK);
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (!state_->seen.empty()) state_->defaultCaption = state_->seen.back().caption;
  state_->seen.clear();
}

BoxWatcher::~BoxWatcher() {
  state_->stop = true;
  state_->thread.join();
}

void BoxWatcher::answerWith(int button) {
  state_->answer = button;
}

std::vector<SeenBox> BoxWatcher::take() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  std::vector<SeenBox> boxes;
  boxes.swap(state_->seen);
  for (SeenBox& box : boxes) {
    // Captions equal to the learned default become none. If no default was learned, only boxes
    // whose caption was empty match the empty optional.
    if (box.caption == state_->defaultCaption) box.caption.reset();
  }
  return boxes;
}

}  // namespace ofc
