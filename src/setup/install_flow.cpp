#include "setup/install_flow.h"

#include <exception>

#include "setup/dialogue.h"
#include "setup/file_copy.h"
#include "setup/folders.h"
#include "setup/ini_helper.h"
#include "setup/installed_database.h"
#include "setup/installed_files.h"
#include "setup/pending_events.h"
#include "setup/registry_values.h"
#include "setup/settings_merge.h"
#include "setup/store_replacement.h"
#include "setup/uninstall_entry.h"
#include "setup/version_decision.h"

namespace setup {
namespace {

// How long the registrations may take before the outcome is recorded anyway.
constexpr DWORD kRegistrationWaitMilliseconds = 5000;

}  // namespace

InstallFlow::InstallFlow(HWND window, std::wstring arguments)
    : window_(window), arguments_(std::move(arguments)) {}

void InstallFlow::Form_Load() {
  ShowWindow(window_, SW_HIDE);
  const std::wstring folder = setupFolder();
  setupFolder_ = folder + L"\\";
  const std::wstring appData = applicationDataVariable();
  if (!appData.empty()) {
    pluginFolder_ = pluginFolderOf(appData) + L"\\";
    installedVersion_ =
        Ini_Helper().ReadString(L"Config", L"Version", pluginFolder_ + L"Plugin.ini");
    if (!trimSpaces(installedVersion_).empty()) action_ = "update";
  }
  // The level as the user's ofcache.ini has it now, before the shipped one replaces it.
  log_ = SetupLog(pluginFolder_, setupFolder_ + L"ofcache.ini");
  DllbakPath = CreateDllbakPath(folder);
  if (DllbakPath.empty()) {
    log_.ran(action_, {"failed", "no-control-folder"});
    showMessage(L"安装失败，请确保您的电脑账号拥有管理员权限。", MB_OK | MB_ICONINFORMATION,
                L"权限不足");
    close();
    return;
  }
  DllbakPath += L"\\";
  const std::wstring appPath = getAppPath(folder, appData);
  if (appPath.empty()) {
    log_.ran(action_, {"failed", "no-user-folder"});
    // Without the per-user folder the files would land in the current drive's root.
    showMessage(L"安装失败，无法找到或创建当前用户的插件文件夹。", MB_OK | MB_ICONINFORMATION,
                kNoticeTitle);
    close();
    return;
  }
  m_strAppPath = appPath + L"\\";
  cmdInstall_Click();
}

void InstallFlow::cmdInstall_Click() {
  try {
    SetWindowTextW(window_, L"正在安装");
    const bool silent = isSilent(arguments_);
    if (!getNeedInstall()) {
      log_.ran(action_, {"already-current", figure("version", installedVersion_)});
      close();
      return;
    }
    RegisterPluginPath(m_strAppPath + kPluginDll);
    std::wstring notCopied;
    if (copyPluginFile(kPluginDll, m_strAppPath, silent, notCopied) == Copy::kLeave) return;
    if (copyPluginFile(kControl, DllbakPath, silent, notCopied) == Copy::kLeave) return;
    SetWindowTextW(window_, L"安装成功");
    const std::vector<std::string> store = copyRemainingFiles(notCopied.empty());
    registerControl();
    FinishInstall();
    writeUninstallEntry(setupFolder_, m_strAppPath, DllbakPath);
    logInstalled(notCopied, store);
    showMessage(L"安装完成，请重新打开浏览器。", MB_OK, kNoticeTitle);
    SetTimer(window_, kCloseTimer, kCloseMilliseconds, nullptr);
  } catch (const std::exception&) {
    // An unexpected failure ends the program without a message.
    log_.ran(action_, {"failed", "unexpected-error"});
    close();
  }
}

void InstallFlow::timRetry_Timer() {
  KillTimer(window_, kRetryTimer);
  cmdInstall_Click();
}

void InstallFlow::timClose_Timer() {
  KillTimer(window_, kCloseTimer);
  close();
}

InstallFlow::Copy InstallFlow::copyPluginFile(const std::wstring& name, const std::wstring& folder,
                                              bool silent, std::wstring& notCopied) {
  if (copyReplacing(setupFolder_ + name, folder + name)) return Copy::kDone;
  if (silent) {
    // The installed Plugin.ini keeps its old version, so the next run installs again.
    notCopied += (notCopied.empty() ? L"" : L",") + name;
    return Copy::kCarryOn;
  }
  WriteUpdateStatus(UpdateStatus::kAskingInUse);
  if (showMessage(kInUseText, MB_RETRYCANCEL, kNoticeTitle) == IDRETRY) {
    SetTimer(window_, kRetryTimer, kRetryMilliseconds, nullptr);
    return Copy::kLeave;
  }
  CancelInstall();
  log_.ran(action_, {"cancelled", figure("in-use", name)});
  runPendingEvents();
  close();
  return Copy::kLeave;
}

std::vector<std::string> InstallFlow::copyRemainingFiles(bool versionFile) {
  copyReplacing(setupFolder_ + L"sqlite3.dll", DllbakPath + L"sqlite3.dll");
  copyReplacing(setupFolder_ + L"sqlite3.dll", m_strAppPath + L"sqlite3.dll");
  const std::vector<std::string> store = installStore();
  if (versionFile) copyReplacing(setupFolder_ + L"Plugin.ini", m_strAppPath + L"Plugin.ini");
  copyReplacing(setupFolder_ + L"msstdfmt.dll", DllbakPath + L"msstdfmt.dll");
  copyReplacing(setupFolder_ + L"msstdfmt.dll", m_strAppPath + L"msstdfmt.dll");
  mergeSettings(setupFolder_ + L"ofcache.ini", m_strAppPath + L"ofcache.ini");
  // The uninstaller the entry runs, kept where a cleaned-away package folder cannot take it.
  const std::wstring program = setupProgram();
  const std::wstring uninstaller = m_strAppPath + kUninstaller;
  if (lstrcmpiW(program.c_str(), uninstaller.c_str()) != 0) copyReplacing(program, uninstaller);
  return store;
}

// The user's store is kept unless it is proven damaged; the figures say what became of it.
std::vector<std::string> InstallFlow::installStore() {
  const std::wstring installed = m_strAppPath + kStore;
  const StoreVerdict verdict =
      judgeInstalledStore(installed, setupFolder_ + kStore, setupFolder_ + L"sqlite3.dll");
  switch (verdict) {
    case StoreVerdict::kKept:
      return {"store=kept"};
    case StoreVerdict::kBusy:
      return {"store=kept", "store-check=busy"};
    case StoreVerdict::kUnjudged:
      return {"store=kept", "store-check=not-judged"};
    case StoreVerdict::kMissing:
    case StoreVerdict::kDamaged:
      break;
  }
  std::wstring setAside;
  if (!replaceStore(setupFolder_ + kStore, installed, setAside)) return {"store=not-replaced"};
  if (verdict == StoreVerdict::kMissing) return {"store=new"};
  return {"store=replaced", figure("set-aside", setAside.substr(setAside.find_last_of(L'\\') + 1))};
}

// Two starts, as the installation has always made them; the outcome is recorded only once
// both have ended (or the wait is over), so that status 2 and the completion message do not
// come before the control is registered.
void InstallFlow::registerControl() {
  const std::wstring command = registrationCommand(DllbakPath + kControl, false);
  HANDLE processes[2] = {startMinimized(command), nullptr};
  runPendingEvents();
  processes[1] = startMinimized(command);
  HANDLE started[2];
  DWORD count = 0;
  for (HANDLE process : processes) {
    if (process) started[count++] = process;
  }
  if (count > 0) WaitForMultipleObjects(count, started, TRUE, kRegistrationWaitMilliseconds);
  for (DWORD i = 0; i < count; ++i) CloseHandle(started[i]);
}

void InstallFlow::WriteUpdateStatus(UpdateStatus status) {
  Ini_Helper().WriteString(L"webcontrols", L"status", std::to_wstring(static_cast<int>(status)),
                           DllbakPath + L"ofcache.ini");
}

// The folder "ActiveX\Update" is left alone: no operation on it is defined, and deleting it
// would be destructive.
void InstallFlow::CancelInstall() {
  WriteUpdateStatus(UpdateStatus::kCancelled);
}

void InstallFlow::FinishInstall() {
  WriteUpdateStatus(UpdateStatus::kInstalled);
}

bool InstallFlow::getNeedInstall() const {
  return needInstall(installedVersion_, shippedVersion());
}

std::wstring InstallFlow::shippedVersion() const {
  return Ini_Helper().ReadString(L"Config", L"Version", setupFolder_ + L"Plugin.ini");
}

// A run that had to leave a plug-in file in use as it was is logged as a failure: the product is
// not fully installed until the next run.
void InstallFlow::logInstalled(const std::wstring& notCopied,
                               const std::vector<std::string>& store) {
  std::vector<std::string> line;
  if (!notCopied.empty()) {
    line = {"incomplete"};
  } else if (std::string_view(action_) == "update") {
    line = {"updated", figure("from", installedVersion_)};
  } else {
    line = {"installed"};
  }
  line.push_back(figure("to", shippedVersion()));
  line.insert(line.end(), store.begin(), store.end());
  if (!notCopied.empty()) line.push_back(figure("not-copied", notCopied));
  log_.ran(action_, line);
}

void InstallFlow::close() {
  closeWindow(window_);
}

}  // namespace setup
