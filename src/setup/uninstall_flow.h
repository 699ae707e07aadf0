// The removal flow of the setup window ("uninstall", from the Programs and Features entry):
// interactively one confirmation, the in-use question with Retry and Cancel while a browser holds
// a plug-in file, and a completion box; silently no box, and nothing changed while a file is
// held. The user's store stays unless purging. Each run's outcome goes into the diagnostic log
// (setup_log.h). Runs on the window's thread.
#pragma once

#include <windows.h>

#include "setup/product_removal.h"
#include "setup/setup_command.h"
#include "setup/setup_flow.h"
#include "setup/setup_log.h"

namespace setup {

class UninstallFlow : public SetupFlow {
 public:
  UninstallFlow(HWND window, SetupCommand command);

  // Finds both folders and runs the removal at once.
  void Form_Load() override;
  // The removal: run by Form_Load, the retry timer and the button.
  void cmdInstall_Click() override;
  void timRetry_Timer() override;
  void timClose_Timer() override;

 private:
  void close();

  HWND window_;
  SetupCommand command_;
  bool confirmed_ = false;
  ProductFolders folders_;
  SetupLog log_;
};

}  // namespace setup
