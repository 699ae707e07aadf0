/*
 * Writes, reads back and deletes the product's uninstall entry under HKEY_CURRENT_USER.
 * writeUninstallEntry creates the key and points it at the setup program's copy in the plug-in
 * folder, or at the running program. It also reads the version from Plugin.ini and sums the
 * installed files' sizes. installedSetupFolder reads InstallLocation back for the removal, and
 * removeUninstallEntry deletes the key.
 */
#include "setup/uninstall_entry.h"

#include <windows.h>

#include "setup/folders.h"
#include "setup/ini_helper.h"
#include "setup/installed_files.h"
#include "setup/product_identity.h"

namespace setup {
namespace {

bool setText(HKEY key, const wchar_t* name, const std::wstring& text) {
  // REG_SZ size is given in bytes and includes the terminating NUL: a 5-character text takes 12
  // bytes.
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool setNumber(HKEY key, const wchar_t* name, DWORD number) {
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                        sizeof(number)) == ERROR_SUCCESS;
}

ULONGLONG fileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  // A missing or unreadable file counts as 0 bytes, so absent files add nothing to the estimate.
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// What the installation occupies, in KiB as the entry counts it.
DWORD estimatedSize(const std::wstring& pluginFolder, const std::wstring& controlFolder) {
  ULONGLONG bytes = fileSize(pluginFolder + kStore) + fileSize(pluginFolder + kUninstaller);
  for (const wchar_t* name : kPluginFolderFiles) bytes += fileSize(pluginFolder + name);
  for (const wchar_t* name : kControlFolderFiles) bytes += fileSize(controlFolder + name);
  // Rounded up to whole KiB: 1025 bytes gives 2, and 1024 gives 1.
  return static_cast<DWORD>((bytes + 1023) / 1024);
}

// "D:\pkg\" becomes "D:\pkg"; a drive's root keeps its backslash.
std::wstring withoutTrailingBackslash(const std::wstring& folder) {
  // The size check keeps a lone "\" as it is, and the ':' check keeps "C:\" whole.
  if (folder.size() > 1 && folder.back() == L'\\' && folder[folder.size() - 2] != L':') {
    return folder.substr(0, folder.size() - 1);
  }
  return folder;
}

}  // namespace

bool writeUninstallEntry(const std::wstring& setupFolder, const std::wstring& pluginFolder,
                         const std::wstring& controlFolder) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kUninstallKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const std::wstring copy = pluginFolder + kUninstaller;
  // Quoted below so that a path with spaces stays one program name in the uninstall commands.
  const std::wstring path = pathExists(copy) ? copy : setupProgram();
  const std::wstring program = L"\"" + path + L"\"";
  const std::wstring version =
      Ini_Helper().ReadString(L"Config", L"Version", pluginFolder + L"Plugin.ini");
  // && stops at the first failed write and leaves the values already written in the key, so false
  // can mean a partly written entry.
  const bool written =
      setText(key, L"DisplayName", OFC_SETUP_PRODUCT_NAME) &&
      setText(key, L"DisplayVersion", version) && setText(key, L"Publisher", OFC_SETUP_COMPANY) &&
      setText(key, L"InstallLocation", withoutTrailingBackslash(setupFolder)) &&
      setText(key, L"DisplayIcon", path) &&
      setText(key, L"UninstallString", program + L" " + kUninstallArguments) &&
      setText(key, L"QuietUninstallString", program + L" " + kQuietUninstallArguments) &&
      setNumber(key, L"NoModify", 1) && setNumber(key, L"NoRepair", 1) &&
      setNumber(key, L"EstimatedSize", estimatedSize(pluginFolder, controlFolder));
  RegCloseKey(key);
  return written;
}

std::wstring installedSetupFolder() {
  wchar_t folder[MAX_PATH * 2] = {};
  // RegGetValueW takes the buffer size in bytes, not characters.
  DWORD size = sizeof(folder);
  // An empty InstallLocation is treated the same as no entry.
  if (RegGetValueW(HKEY_CURRENT_USER, kUninstallKey, L"InstallLocation", RRF_RT_REG_SZ, nullptr,
                   folder, &size) != ERROR_SUCCESS ||
      folder[0] == L'\0') {
    return {};
  }
  const std::wstring location = folder;
  // Restores the trailing backslash that writeUninstallEntry stripped: "D:\pkg" comes back as
  // "D:\pkg\".
  return location.back() == L'\\' ? location : location + L"\\";
}

bool removeUninstallEntry() {
  const LONG result = RegDeleteKeyW(HKEY_CURRENT_USER, kUninstallKey);
  // A key already gone counts as success, so a repeated removal does not fail.
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

}  // namespace setup
