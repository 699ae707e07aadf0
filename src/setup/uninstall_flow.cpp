/*
 * Runs the removal for the setup window. Form_Load hides the window, finds the setup and plug-in
 * folders and opens the log, then calls cmdInstall_Click. cmdInstall_Click asks for confirmation
 * once and calls removeProduct, then handles its outcome. A success shows a completion box and
 * starts the close timer. Files in use start the retry timer, and a failure is logged before the
 * window closes. confirmed_ carries the user's yes across retries.
 */
#include "setup/uninstall_flow.h"

#include <string>
#include <vector>

#include "setup/dialogue.h"
#include "setup/folders.h"
#include "setup/uninstall_entry.h"

namespace setup {
namespace {

const std::wstring kConfirmText =
    L"确定要卸载Quorvane浏览器插件吗？\r\n您保存的离线数据将保留在本机。";
const std::wstring kConfirmPurgeText =
    L"确定要卸载Quorvane浏览器插件，并删除您保存的全部离线数据吗？";
const std::wstring kDoneText = L"卸载完成，您保存的离线数据仍保留在本机。";
const std::wstring kDonePurgeText = L"卸载完成，离线数据已删除。";
// Appended to the completion text, followed by the comma-separated names that removeProduct left
// behind.
const std::wstring kLeftText = L"\r\n以下内容未能删除：";
const std::wstring kFailedText = L"卸载失败，插件保持原样，请稍后重试。";
const std::wstring kNoFolderText = L"卸载失败，无法找到当前用户的插件文件夹。";
const std::wstring kUnknownText = L"无法识别的参数，请使用：uninstall [silence] [purge]";

}  // namespace

UninstallFlow::UninstallFlow(HWND window, SetupCommand command)
    : window_(window), command_(command) {}

void UninstallFlow::Form_Load() {
  ShowWindow(window_, SW_HIDE);
  const std::wstring folder = setupFolder();
  const std::wstring appData = applicationDataVariable();
  // The trailing backslash is what SetupLog and the paths below expect; without an
  // application-data variable the folder stays empty and the log stays off.
  if (!appData.empty()) folders_.plugin = pluginFolderOf(appData) + L"\\";
  log_ = SetupLog(folders_.plugin, {});
  // An unknown command is reported as such even when a folder is also missing, and nothing is
  // removed unless both checks pass.
  if (command_.action == SetupCommand::Action::kUnknown || folder.empty() || appData.empty()) {
    log_.ran("uninstall",
             {"failed", command_.action == SetupCommand::Action::kUnknown ? "unknown-arguments"
                                                                          : "no-setup-folder"});
    if (!command_.silent) {
      showMessage(command_.action == SetupCommand::Action::kUnknown ? kUnknownText : kNoFolderText,
                  MB_OK | MB_ICONINFORMATION, kNoticeTitle);
    }
    close();
    return;
  }
  // The entry's InstallLocation when the uninstaller's copy runs from the per-user folder, or the
  // package folder is somewhere else than where it ran from at installation.
  const std::wstring installedFrom = installedSetupFolder();
  // Both folders end with a backslash so that names can be appended directly, as in
  // "D:\pkg\ActiveX\".
  folders_.setup = installedFrom.empty() ? folder + L"\\" : installedFrom;
  folders_.control = folders_.setup + L"ActiveX\\";
  cmdInstall_Click();
}

void UninstallFlow::cmdInstall_Click() {
  SetWindowTextW(window_, L"正在卸载");
  // Silent runs never ask, and a retry after the user said yes does not ask again.
  if (!command_.silent && !confirmed_) {
    if (showMessage(command_.purge ? kConfirmPurgeText : kConfirmText, MB_YESNO | MB_ICONQUESTION,
                    kNoticeTitle) != IDYES) {
      log_.ran("uninstall", {"cancelled", "declined"});
      close();
      return;
    }
    confirmed_ = true;
  }
  const RemovalOutcome outcome = removeProduct(folders_, command_.purge);
  switch (outcome.removal) {
    case Removal::kRemoved: {
      std::wstring left;
      // Joins the names with commas: {"a.dll", "b.ocx"} gives "a.dll,b.ocx".
      for (const std::wstring& name : outcome.left) left += (left.empty() ? L"" : L",") + name;
      // A purge removed the log with the store, so its line finds no folder and is skipped.
      std::vector<std::string> line = {"uninstalled",
                                       command_.purge ? "store=purged" : "store=kept"};
      if (!left.empty()) line.push_back(figure("left", left));
      log_.ran("uninstall", line);
      SetWindowTextW(window_, L"卸载成功");
      if (command_.silent) {
        close();
        return;
      }
      std::wstring text = command_.purge ? kDonePurgeText : kDoneText;
      if (!left.empty()) text += kLeftText + left;
      showMessage(text, MB_OK, kNoticeTitle);
      // The close timer is set once the box returns, so the window closes kCloseMilliseconds after
      // the user dismisses it.
      SetTimer(window_, kCloseTimer, kCloseMilliseconds, nullptr);
      return;
    }
    case Removal::kInUse:
      // In a silent run, or when the user picks Cancel, nothing is retried; the line says failed
      // when silent and cancelled otherwise.
      if (!command_.silent &&
          showMessage(kUninstallInUseText, MB_RETRYCANCEL, kNoticeTitle) == IDRETRY) {
        // The retry waits on the timer so the message loop keeps running in the meantime.
        SetTimer(window_, kRetryTimer, kRetryMilliseconds, nullptr);
        return;
      }
      log_.ran("uninstall", {command_.silent ? "failed" : "cancelled", "in-use"});
      break;
    case Removal::kFailed:
      log_.ran("uninstall", {"failed", "rolled-back"});
      if (!command_.silent) showMessage(kFailedText, MB_OK | MB_ICONINFORMATION, kNoticeTitle);
      break;
  }
  close();
}

void UninstallFlow::timRetry_Timer() {
  // Killed first so the timer fires once per attempt; a new attempt sets it again if it is still
  // needed.
  KillTimer(window_, kRetryTimer);
  cmdInstall_Click();
}

void UninstallFlow::timClose_Timer() {
  // Killed first so the close cannot fire a second time while the window is closing.
  KillTimer(window_, kCloseTimer);
  close();
}

void UninstallFlow::close() {
  closeWindow(window_);
}

}  // namespace setup
