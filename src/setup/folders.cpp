/*
 * Resolves the setup program's folders from the running module's path and APPDATA; ensureFolder
 * creates at most one directory per call.
 */
#include "setup/folders.h"

#include <windows.h>

namespace setup {
namespace {

// One level at a time: the parent must exist already.
bool ensureFolder(const std::wstring& path) {
  return pathExists(path) || CreateDirectoryW(path.c_str(), nullptr);
}

}  // namespace

bool pathExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring setupProgram() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // A result equal to the buffer size means the path was cut, so the buffer doubles from
    // MAX_PATH until the path fits.
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path;
}

std::wstring setupFolder() {
  const std::wstring program = setupProgram();
  // "D:\setup.exe" gives "D:". A path without a backslash comes back whole, since npos takes the
  // entire string.
  return program.substr(0, program.find_last_of(L'\\'));
}

std::wstring CreateDllbakPath(const std::wstring& setupFolder) {
  if (setupFolder.empty()) return {};
  const std::wstring path = setupFolder + L"\\ActiveX";
  return ensureFolder(path) ? path : std::wstring();
}

std::wstring driveRoot(const std::wstring& folder) {
  if (folder.size() >= 2 && folder[1] == L':') return folder.substr(0, 2) + L"\\";
  // With neither a drive letter nor a "\\" prefix, a relative folder has no root.
  if (folder.rfind(L"\\\\", 0) != 0) return {};
  // \\server\share\...: the root ends after the share's name.
  const size_t server = folder.find(L'\\', 2);
  if (server == std::wstring::npos) return {};
  const size_t share = folder.find(L'\\', server + 1);
  // "\\srv\pub\pkg" gives "\\srv\pub\", "\\srv\pub" gets the backslash added, and "\\srv" has no
  // root.
  return share == std::wstring::npos ? folder + L"\\" : folder.substr(0, share + 1);
}

std::wstring pluginFolderOf(const std::wstring& appData) {
  return appData.empty() ? std::wstring() : appData + L"\\Quorvane\\Plugin";
}

std::wstring getAppPath(const std::wstring& setupFolder, const std::wstring& appData) {
  if (appData.empty()) return {};
  // Nothing uses the drive root's folder, so read-only media do not stop the installation.
  const std::wstring root = driveRoot(setupFolder);
  if (!root.empty()) ensureFolder(root + L"Quorvane");
  const std::wstring vendor = appData + L"\\Quorvane";
  if (!ensureFolder(vendor)) return {};
  const std::wstring plugin = vendor + L"\\Plugin";
  return ensureFolder(plugin) ? plugin : std::wstring();
}

std::wstring applicationDataVariable() {
  const DWORD size = GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(L"APPDATA", value.data(), size);
  // When the value fits, the second call returns its length without the NUL. A larger result means
  // the variable grew between the calls, and the value is then left empty.
  value.resize(length < size ? length : 0);
  return value;
}

}  // namespace setup
