// The setup window, frmInstall: caption, Tahoma 8.25 pt, a 331 x 202 client area (at 96 dpi)
// with the one push button "点击安装", and the two timers of its flow: the installation, or the
// removal when the arguments start with "uninstall". It stays hidden; its flow runs as soon as
// it is created.
#pragma once

#include <windows.h>

#include <string>

namespace setup {

// Creates the window, runs the flow and its messages until the window closes.
int runSetupWindow(HINSTANCE instance, const std::wstring& arguments);

}  // namespace setup
