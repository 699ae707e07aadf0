// The setup program's dialogue with the user and its helper programs: message boxes brought to
// the foreground, the in-use question's text, and regsvr32 started as the installation starts it.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace setup {

inline constexpr const wchar_t* kNoticeTitle = L"提示";
// What a user is told when a browser holds a plug-in file: while installing, and while removing.
extern const std::wstring kInUseText;
extern const std::wstring kUninstallInUseText;

// Shows a message box with no owner, in the foreground whatever window has the focus; the
// button pressed.
int showMessage(const std::wstring& text, UINT buttons, const std::wstring& title);
// Starts a command in a minimized window that takes the focus; its process handle, or none.
HANDLE startMinimized(const std::wstring& command);
// Runs a command as startMinimized does and waits for it at most `milliseconds`; its exit code,
// or none when it could not start or did not end in time.
std::optional<DWORD> runMinimized(const std::wstring& command, DWORD milliseconds);
// The registration command of a control, "regsvr32 /s" or, to remove it, "regsvr32 /u /s",
// with the path quoted.
std::wstring registrationCommand(const std::wstring& control, bool remove);
// Closes the setup window, which ends the program.
void closeWindow(HWND window);

}  // namespace setup
