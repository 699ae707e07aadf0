#include "setup/product_removal.h"

#include <windows.h>

#include <utility>
#include <vector>

#include "setup/dialogue.h"
#include "setup/folders.h"
#include "setup/installed_files.h"
#include "setup/registry_values.h"
#include "setup/uninstall_entry.h"

namespace setup {
namespace {

// How long regsvr32 may take to register or unregister the control.
constexpr DWORD kRegistrationMilliseconds = 30000;
// The store and what SQLite, the installation and the diagnostic log keep beside it (the log
// names the domains the user visited, so a purge takes it too).
constexpr const wchar_t* kStoreFiles[] = {
    L"ofcache.db",         L"ofcache.db-journal", L"ofcache.db-wal",
    L"ofcache.db-shm",     L"ofcache.db.bak",     L"ofcache.db.bak-journal",
    L"ofcache.db.bak-wal", L"ofcache.log",        L"ofcache.log.1"};

// Opening without sharing fails while anyone (a browser, the loader) has the file open.
bool held(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  return GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND;
}

bool registration(const std::wstring& control, bool remove) {
  const auto code = runMinimized(registrationCommand(control, remove), kRegistrationMilliseconds);
  return code && *code == 0;
}

// Files moved aside, to be deleted once everything is, or put back.
class StagedFiles {
 public:
  bool stage(const std::wstring& path) {
    if (!pathExists(path)) return true;
    const std::wstring aside = path + L".uninstalling";
    DeleteFileW(aside.c_str());
    if (!MoveFileExW(path.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING)) return false;
    moved_.emplace_back(path, aside);
    return true;
  }
  void restore() {
    for (auto it = moved_.rbegin(); it != moved_.rend(); ++it) {
      MoveFileExW(it->second.c_str(), it->first.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    moved_.clear();
  }
  void remove() {
    for (const auto& file : moved_) DeleteFileW(file.second.c_str());
    moved_.clear();
  }

 private:
  std::vector<std::pair<std::wstring, std::wstring>> moved_;
};

// Folders go only when nothing else is left in them.
void removeEmptyFolders(const ProductFolders& folders) {
  RemoveDirectoryW(folders.plugin.c_str());
  const std::wstring vendor = folders.plugin.substr(0, folders.plugin.size() - 1);
  RemoveDirectoryW(vendor.substr(0, vendor.find_last_of(L'\\')).c_str());
  RemoveDirectoryW(folders.control.c_str());
  const std::wstring root = driveRoot(folders.setup);
  if (!root.empty()) RemoveDirectoryW((root + L"Quorvane").c_str());
}

}  // namespace

bool productInUse(const ProductFolders& folders, bool purge) {
  return held(folders.plugin + kPluginDll) || held(folders.control + kControl) ||
         (purge && held(folders.plugin + kStore));
}

Removal removeProduct(const ProductFolders& folders, bool purge) {
  if (productInUse(folders, purge)) return Removal::kInUse;
  StagedFiles staged;
  bool moved = true;
  for (const wchar_t* name : kPluginFolderFiles)
    moved = moved && staged.stage(folders.plugin + name);
  if (purge) {
    for (const wchar_t* name : kStoreFiles) moved = moved && staged.stage(folders.plugin + name);
  }
  if (!moved) {
    staged.restore();
    return Removal::kInUse;
  }
  // The control folder's files stay in place until the control is unregistered: regsvr32 loads
  // the control, and the control its sqlite3.dll.
  const std::wstring control = folders.control + kControl;
  const bool registered = pathExists(control);
  if (registered && !registration(control, true)) {
    staged.restore();
    return Removal::kFailed;
  }
  for (const wchar_t* name : kControlFolderFiles) {
    moved = moved && staged.stage(folders.control + name);
  }
  if (!moved) {
    staged.restore();
    if (registered) registration(control, false);
    return Removal::kInUse;
  }
  staged.remove();
  RegDeleteKeyA(HKEY_CURRENT_USER, kMozillaPluginKey);
  removeUninstallEntry();
  removeEmptyFolders(folders);
  return Removal::kRemoved;
}

}  // namespace setup
