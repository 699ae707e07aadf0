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

std::wstring setupFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L'\\'));
}

std::wstring CreateDllbakPath(const std::wstring& setupFolder) {
  if (setupFolder.empty()) return {};
  const std::wstring path = setupFolder + L"\\ActiveX";
  return ensureFolder(path) ? path : std::wstring();
}

std::wstring getAppPath(const std::wstring& setupFolder, const std::wstring& appData) {
  const size_t rootEnd = setupFolder.find(L'\\');
  if (appData.empty() || rootEnd == std::wstring::npos) return {};
  if (!ensureFolder(setupFolder.substr(0, rootEnd + 1) + L"Quorvane")) return {};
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
  value.resize(length < size ? length : 0);
  return value;
}

}  // namespace setup
