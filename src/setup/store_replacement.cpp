#include "setup/store_replacement.h"

#include <windows.h>

#include <iterator>

#include "setup/folders.h"

namespace setup {
namespace {

// The files SQLite keeps beside a store: the rollback journal and, should the store ever have
// been switched to it, the write-ahead log.
constexpr const wchar_t* kCompanions[] = {L"-journal", L"-wal"};

bool move(const std::wstring& from, const std::wstring& to) {
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

}  // namespace

bool replaceStore(const std::wstring& shipped, const std::wstring& installed) {
  const std::wstring folder = installed.substr(0, installed.find_last_of(L'\\'));
  wchar_t staged[MAX_PATH + 1] = {};
  if (GetTempFileNameW(folder.c_str(), L"ofs", 0, staged) == 0) return false;
  if (!CopyFileW(shipped.c_str(), staged, FALSE)) {
    DeleteFileW(staged);
    return false;
  }
  const std::wstring backup = installed + L".bak";
  const bool hadStore = pathExists(installed);
  if (hadStore && !move(installed, backup)) {
    DeleteFileW(staged);
    return false;
  }
  // An older generation's journal must not meet the new backup.
  if (hadStore) {
    for (const wchar_t* companion : kCompanions) DeleteFileW((backup + companion).c_str());
    DeleteFileW((backup + L"-shm").c_str());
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
  if (done) done = move(staged, installed);
  if (!done) {
    for (size_t i = 0; i < std::size(kCompanions); ++i) {
      if (moved[i]) move(backup + kCompanions[i], installed + kCompanions[i]);
    }
    if (hadStore) move(backup, installed);
    DeleteFileW(staged);
    return false;
  }
  DeleteFileW((installed + L"-shm").c_str());
  return true;
}

}  // namespace setup
