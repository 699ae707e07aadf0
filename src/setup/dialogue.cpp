/*
 * Shows message boxes with no owner, holds the in-use texts and starts helper commands minimized.
 * It either hands the process handle to the caller or waits for the process itself, up to a limit.
 */
#include "setup/dialogue.h"

namespace setup {
namespace {

// Brings the box to the foreground, whatever window has the focus.
constexpr UINT kForeground = 0x10000;

}  // namespace

const std::wstring kInUseText =
    L"插件正在使用中，请关闭浏览器后重试！\r\n"
    L"注：如果取消，本次登录将无法使用\"浏览器打开客户端聊天\"的相关功能。\r\n";
const std::wstring kUninstallInUseText =
    L"插件正在使用中，无法卸载，请关闭浏览器后重试！\r\n"
    L"注：如果取消，插件将保持原样，不会被卸载。\r\n";

int showMessage(const std::wstring& text, UINT buttons, const std::wstring& title) {
  return MessageBoxW(nullptr, text.c_str(), title.c_str(), buttons | kForeground);
}

HANDLE startMinimized(const std::wstring& command) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWMINIMIZED;
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write into its command line, so it gets a modifiable copy instead of the
  // caller's constant string.
  std::wstring line = command;
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return nullptr;
  }
  // Only the process handle is returned; the caller owns it and must close it.
  CloseHandle(process.hThread);
  return process.hProcess;
}

std::optional<DWORD> runMinimized(const std::wstring& command, DWORD milliseconds) {
  HANDLE process = startMinimized(command);
  if (!process) return std::nullopt;
  std::optional<DWORD> result;
  // After a timeout or a failed wait the result stays empty. The process keeps running, and only
  // its handle is closed.
  DWORD code = 0;
  if (WaitForSingleObject(process, milliseconds) == WAIT_OBJECT_0 &&
      GetExitCodeProcess(process, &code)) {
    result = code;
  }
  CloseHandle(process);
  return result;
}

std::wstring registrationCommand(const std::wstring& control, bool remove) {
  return std::wstring(remove ? L"regsvr32 /u /s \"" : L"regsvr32 /s \"") + control + L"\"";
}

void closeWindow(HWND window) {
  if (IsWindow(window)) DestroyWindow(window);
}

}  // namespace setup
