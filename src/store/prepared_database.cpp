#include "store/prepared_database.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

namespace ofc {

bool prepareDatabase(const std::string& folder, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path dir = fs::u8path(folder);
  fs::create_directories(dir, ec);
  if (ec) {
    error = "cannot create " + folder + ": " + ec.message();
    return false;
  }
  const fs::path file = dir / "ofcache.db";
  if (fs::exists(file, ec)) {
    error = file.u8string() + " already exists";
    return false;
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.u8string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  char* message = nullptr;
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, kSchemaText, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    error = message ? message : (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  }
  sqlite3_free(message);
  sqlite3_close(db);
  if (rc != SQLITE_OK) fs::remove(file, ec);
  return rc == SQLITE_OK;
}

}  // namespace ofc
