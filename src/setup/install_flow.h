// The installation flow of the setup window: prepares the control folder and the per-user
// plug-in folder, decides from the Plugin.ini versions whether to install, copies the shipped
// files, records the NPAPI plug-in's path, registers the ActiveX control through regsvr32 and
// records the outcome as the update status in the control folder's ofcache.ini; a completed
// installation also writes the product's Programs and Features entry. Each run's outcome goes
// into the diagnostic log (setup_log.h). Its user
// dialogue is message boxes; its delays are the window's two timers. The member names are
// those the setup window has always used for its steps. Runs on the window's thread.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "setup/setup_flow.h"
#include "setup/setup_log.h"

namespace setup {

// Update status values written into the control folder's ofcache.ini.
enum class UpdateStatus { kAskingInUse = 3, kInstalled = 2, kCancelled = 5 };

class InstallFlow : public SetupFlow {
 public:
  // `window` is the setup window (closed when the flow ends); `arguments` the command line's
  // argument text.
  InstallFlow(HWND window, std::wstring arguments);

  // Prepares both folders and runs the installation procedure at once.
  void Form_Load() override;
  // The installation procedure: run by Form_Load, the retry timer and the button.
  void cmdInstall_Click() override;
  void timRetry_Timer() override;
  void timClose_Timer() override;

 private:
  enum class Copy { kDone, kCarryOn, kLeave };

  // notCopied: gains the name of a file that silent mode had to leave as it was.
  Copy copyPluginFile(const std::wstring& name, const std::wstring& folder, bool silent,
                      std::wstring& notCopied);
  // The store figures of the log: what became of the user's ofcache.db.
  std::vector<std::string> copyRemainingFiles(bool versionFile);
  std::vector<std::string> installStore();
  void registerControl();
  void WriteUpdateStatus(UpdateStatus status);
  void CancelInstall();
  void FinishInstall();
  bool getNeedInstall() const;
  std::wstring shippedVersion() const;
  void logInstalled(const std::wstring& notCopied, const std::vector<std::string>& store);
  void close();

  HWND window_;
  std::wstring arguments_;
  std::wstring setupFolder_;   // with a trailing backslash
  std::wstring DllbakPath;     // the control folder, with a trailing backslash
  std::wstring m_strAppPath;   // the per-user plug-in folder, with a trailing backslash
  std::wstring pluginFolder_;  // where that folder is, with a trailing backslash, made or not
  // The installed Plugin.ini's version, read once when the run starts: nothing changes it before
  // the run's last copy.
  std::wstring installedVersion_;
  const char* action_ = "install";  // "update" when a version was installed
  SetupLog log_;
};

}  // namespace setup
