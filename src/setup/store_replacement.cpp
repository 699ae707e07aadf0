#include "setup/store_replacement.h"

#include <windows.h>

#include <iterator>

#include "setup/folders.h"

namespace setup {
namespace {

// The files SQLite keeps beside a store: the rollback journal and, should the store ever have
// been switched to it, the write-ahead log and its index.
constexpr const wchar_t* kCompanions[] = {L"-journal", L"-wal"};
constexpr const wchar_t* kSharedMemory = L"-shm";
// Far more set-aside copies than any machine will gather; past it the store is not replaced.
constexpr int kMostSetAside = 999;

bool move(const std::wstring& from, const std::wstring& to) {
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
}

// The first name for a set-aside copy that neither a copy nor a journal of one holds yet.
std::wstring freeSetAsideName(const std::wstring& installed) {
  for (int number = 1; number <= kMostSetAside; ++number) {
    const std::wstring name =
        installed + L".bak" + (number == 1 ? std::wstring() : L"." + std::to_wstring(number));
    bool taken = pathExists(name) || pathExists(name + kSharedMemory);
    for (const wchar_t* companion : kCompanions) taken = taken || pathExists(name + companion);
    if (!taken) return name;
  }
  return {};
}

}  // namespace

bool replaceStore(const std::wstring& shipped, const std::wstring& installed,
                  std::wstring& setAside) {
  setAside.clear();
  const std::wstring folder = installed.substr(0, installed.find_last_of(L'\\'));
  wchar_t staged[MAX_PATH + 1] = {};
  if (GetTempFileNameW(folder.c_str(), L"ofs", 0, staged) == 0) return false;
  if (!CopyFileW(shipped.c_str(), staged, FALSE)) {
    DeleteFileW(staged);
    return false;
  }
  const bool hadStore = pathExists(installed);
  const std::wstring backup = hadStore ? freeSetAsideName(installed) : std::wstring();
  // Moves never replace: a name taken since it was chosen fails the step.
  if (hadStore && (backup.empty() || !move(installed, backup))) {
    DeleteFileW(staged);
    return false;
  }
  bool moved[std::size(kCompanions)] = {};
  bool done = true;
  for (size_t i = 0; i < std::size(kCompanions) && done; ++i) {
    const std::wstring companion = installed + kCompanions[i];
    if (!pathExists(companion)) continue;
    if (hadStore) {
      moved[i] = move(companion, backup + kCompanions[i]);
      done = moved[i];
    } else {
      // A journal without its store belongs to nothing that could be recovered.
      done = DeleteFileW(companion.c_str()) != 0;
    }
  }
  if (done)
    done = MoveFileExW(staged, installed.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!done) {
    for (size_t i = 0; i < std::size(kCompanions); ++i) {
      if (moved[i]) move(backup + kCompanions[i], installed + kCompanions[i]);
    }
    if (hadStore) move(backup, installed);
    DeleteFileW(staged);
    return false;
  }
  DeleteFileW((installed + kSharedMemory).c_str());
  setAside = backup;
  return true;
}

}  // namespace setup
