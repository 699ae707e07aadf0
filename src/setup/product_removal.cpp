#include "setup/product_removal.h"

#include <windows.h>

#include <utility>
#include <vector>

#include "activex/registration_keys.h"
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
  // The names of the files that could not be deleted.
  std::vector<std::wstring> remove() {
    std::vector<std::wstring> left;
    for (const auto& file : moved_) {
      if (!DeleteFileW(file.second.c_str())) left.push_back(fileName(file.first));
    }
    moved_.clear();
    return left;
  }

 private:
  static std::wstring fileName(const std::wstring& path) {
    return path.substr(path.find_last_of(L'\\') + 1);
  }
  std::vector<std::pair<std::wstring, std::wstring>> moved_;
};

// The numbered copies of damaged stores that updates set aside ("ofcache.db.bak.2", ...) and
// their journals.
std::vector<std::wstring> numberedSetAsideCopies(const std::wstring& pluginFolder) {
  std::vector<std::wstring> found;
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((pluginFolder + L"ofcache.db.bak.*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) found.push_back(entry.cFileName);
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return found;
}

bool samePath(const std::wstring& a, const std::wstring& b) {
  return lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

// The control's keys when its file is gone: removed by its identity, unless they name another
// control file that exists (a second installation's).
bool removeKeysOfMissingControl(const std::wstring& control) {
  const std::wstring server = ofc::ax::registeredServer();
  if (!server.empty() && !samePath(server, control) && pathExists(server)) return true;
  return ofc::ax::removeRegistrationKeys() == ofc::ax::KeysRemoval::kRemoved;
}

// A running program cannot delete its own file: the uninstaller's copy moves out of the plug-in
// folder into the user's temporary folder instead, to be deleted there at the next restart where
// the system allows it.
bool removeOwnCopy(const std::wstring& program) {
  if (DeleteFileW(program.c_str())) return true;
  wchar_t temporaryFolder[MAX_PATH + 1] = {};
  wchar_t temporary[MAX_PATH + 1] = {};
  if (GetTempPathW(MAX_PATH + 1, temporaryFolder) == 0 ||
      GetTempFileNameW(temporaryFolder, L"ofs", 0, temporary) == 0) {
    return false;
  }
  if (!MoveFileExW(program.c_str(), temporary, MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(temporary);
    return false;
  }
  MoveFileExW(temporary, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  return true;
}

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

RemovalOutcome removeProduct(const ProductFolders& folders, bool purge) {
  if (productInUse(folders, purge)) return {Removal::kInUse, {}};
  const std::wstring program = setupProgram();
  const std::wstring uninstaller = folders.plugin + kUninstaller;
  const bool runningCopy = samePath(program, uninstaller);
  StagedFiles staged;
  bool moved = true;
  for (const wchar_t* name : kPluginFolderFiles)
    moved = moved && staged.stage(folders.plugin + name);
  if (!runningCopy) moved = moved && staged.stage(uninstaller);
  if (purge) {
    for (const wchar_t* name : kStoreFiles) moved = moved && staged.stage(folders.plugin + name);
    for (const std::wstring& name : numberedSetAsideCopies(folders.plugin)) {
      moved = moved && staged.stage(folders.plugin + name);
    }
  }
  if (!moved) {
    staged.restore();
    return {Removal::kInUse, {}};
  }
  // The control folder's files stay in place until the control is unregistered: regsvr32 loads
  // the control, and the control its sqlite3.dll.
  const std::wstring control = folders.control + kControl;
  const bool registered = pathExists(control);
  if (registered && !registration(control, true)) {
    staged.restore();
    return {Removal::kFailed, {}};
  }
  for (const wchar_t* name : kControlFolderFiles) {
    moved = moved && staged.stage(folders.control + name);
  }
  if (!moved) {
    staged.restore();
    if (registered) registration(control, false);
    return {Removal::kInUse, {}};
  }
  RemovalOutcome outcome{Removal::kRemoved, staged.remove()};
  if (!registered && !removeKeysOfMissingControl(control)) outcome.left.push_back(L"registration");
  const LONG pluginKey = RegDeleteKeyA(HKEY_CURRENT_USER, kMozillaPluginKey);
  if (pluginKey != ERROR_SUCCESS && pluginKey != ERROR_FILE_NOT_FOUND) {
    outcome.left.push_back(L"MozillaPlugins");
  }
  if (!removeUninstallEntry()) outcome.left.push_back(L"Uninstall");
  if (runningCopy && !removeOwnCopy(program)) outcome.left.push_back(kUninstaller);
  removeEmptyFolders(folders);
  return outcome;
}

}  // namespace setup
