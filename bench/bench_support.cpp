/*
 * Builds the temporary store folder the benchmarks use: a fresh directory holding a prepared
 * ofcache.db, optionally switched to WAL and removed with everything in it on destruction.
 * Failures are reported through error_ rather than thrown.
 */
#include "bench_support.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>

#include "store/prepared_database.h"

namespace ofc::bench {

PreparedFolder::PreparedFolder(Journal journal) {
  std::string pattern = (std::filesystem::temp_directory_path() / "ofc-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    error_ = "cannot make a temporary folder";
    return;
  }
  // The trailing slash lets callers append the file name directly, as path() + "ofcache.db".
  path_ = pattern + "/";
  if (!writePreparedDatabase(path_ + "ofcache.db", error_)) return;
  if (journal == Journal::Wal) switchToWal();
}

PreparedFolder::~PreparedFolder() {
  std::error_code ignored;
  // An empty path_ means mkdtemp failed, so nothing is removed; errors go to ignored, so the
  // destructor does not throw.
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

void PreparedFolder::switchToWal() {
  sqlite3* db = nullptr;
  std::string mode;
  if (sqlite3_open((path_ + "ofcache.db").c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  if (mode != "wal") error_ = "cannot switch the journal to WAL";
}

Platform quietPlatform(Notices& notices) {
  Platform platform = systemPlatform();
  platform.notices = &notices;
  return platform;
}

}  // namespace ofc::bench
