// PluginSetup.exe: installs both plug-in flavours from the folder it is started in. With the
// argument "silence" (spaces around it allowed) plug-in files in use are skipped without asking;
// "uninstall [silence] [purge]" removes the product again.
#include <windows.h>

#include "setup/setup_window.h"
#include "setup/version_decision.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  setup::runSetupWindow(instance, setup::argumentText(GetCommandLineW()));
  // The program sets no exit status of its own.
  return 0;
}
