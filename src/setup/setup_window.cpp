/*
 * Registers the window class and creates a fixed-size window with one button, both scaled to the
 * screen's dpi. It then picks the install or uninstall flow from the parsed arguments and runs the
 * message loop. windowProcedure finds the WindowState through GWLP_USERDATA and hands the button
 * click and the two timers to the flow. Messages that arrive before that pointer is stored, or
 * after it is cleared, go to DefWindowProcW. The state lives on runSetupWindow's stack, so the
 * pointer is cleared before it leaves scope.
 */
#include "setup/setup_window.h"

#include <memory>

#include "setup/install_flow.h"
#include "setup/setup_command.h"
#include "setup/uninstall_flow.h"

namespace setup {
namespace {

constexpr const wchar_t* kClassName = L"QuorvaneSetupWindow";
constexpr int kInstallButton = 100;

// The design sizes, in pixels at 96 dpi.
constexpr int kClientWidth = 331;
constexpr int kClientHeight = 202;
// Left, top, right, bottom at 96 dpi: a 129 x 56 button placed at (88, 80).
constexpr RECT kButton = {88, 80, 88 + 129, 80 + 56};

// Owned by runSetupWindow for the whole message loop; the window only borrows it through
// GWLP_USERDATA.
struct WindowState {
  std::unique_ptr<SetupFlow> flow;
  HFONT font = nullptr;
};

int scaled(int pixels, int dpi) {
  // MulDiv rounds to the nearest integer: at 144 dpi, 331 gives 496.5, which becomes 497.
  return MulDiv(pixels, dpi, 96);
}

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until runSetupWindow stores it and again after the loop ends, which is why every use
  // below checks it.
  auto* state = reinterpret_cast<WindowState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_COMMAND:
      if (state && state->flow && LOWORD(wParam) == kInstallButton &&
          HIWORD(wParam) == BN_CLICKED) {
        state->flow->cmdInstall_Click();
        return 0;
      }
      break;
    case WM_TIMER:
      if (state && state->flow && wParam == kRetryTimer) {
        state->flow->timRetry_Timer();
        return 0;
      }
      if (state && state->flow && wParam == kCloseTimer) {
        state->flow->timClose_Timer();
        return 0;
      }
      break;
    case WM_DESTROY:
      // Ends the message loop in runSetupWindow, so destroying the window is what ends the setup.
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int runSetupWindow(HINSTANCE instance, const std::wstring& arguments) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = windowProcedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassExW(&windowClass)) return 1;

  HDC screen = GetDC(nullptr);
  // One dpi serves both axes, taken from the screen's vertical pixels per inch.
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);

  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT frame = {0, 0, scaled(kClientWidth, dpi), scaled(kClientHeight, dpi)};
  // Grows the client rectangle to the outer size for this style, so the client area keeps its
  // design size.
  AdjustWindowRect(&frame, style, FALSE);
  HWND window = CreateWindowExW(0, kClassName, L"欢迎使用Quorvane浏览器插件安装工具", style,
                                CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;

  WindowState state;
  // Tahoma 8.25 pt.
  state.font = CreateFontW(-MulDiv(825, dpi, 7200), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
  HWND button = CreateWindowExW(
      0, L"BUTTON", L"点击安装", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
      scaled(kButton.left, dpi), scaled(kButton.top, dpi),
      scaled(kButton.right - kButton.left, dpi), scaled(kButton.bottom - kButton.top, dpi), window,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kInstallButton)), instance, nullptr);
  SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);

  const SetupCommand command = parseSetupCommand(arguments);
  // kUnknown also goes to UninstallFlow, which reports the unrecognized arguments.
  if (command.action == SetupCommand::Action::kInstall) {
    state.flow = std::make_unique<InstallFlow>(window, arguments);
  } else {
    state.flow = std::make_unique<UninstallFlow>(window, command);
  }
  // Stored after both controls exist and before Form_Load, so the timers and clicks the flow
  // starts already reach it.
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
  state.flow->Form_Load();

  MSG message;
  // GetMessageW returns -1 on error and 0 on WM_QUIT, and the > 0 test ends the loop on both.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // Cleared while the window still exists, so no later message reads the state after it leaves
  // scope; the font is deleted only once the loop is over.
  if (IsWindow(window)) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  DeleteObject(state.font);
  return 0;
}

}  // namespace setup
