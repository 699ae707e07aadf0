#include "setup/installed_database.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "setup/folders.h"

namespace setup {
namespace {

// The few SQLite entry points used, declared here so that nothing of SQLite is linked.
struct Database;
using Row = int (*)(void*, int, char**, char**);
using OpenFunction = int (*)(const char*, Database**, int, const char*);
using ExecFunction = int (*)(Database*, const char*, Row, void*, char**);
using CloseFunction = int (*)(Database*);
constexpr int kOpenReadOnly = 0x00000001;
constexpr int kOpenReadWrite = 0x00000002;
constexpr int kOk = 0;

struct Sqlite {
  OpenFunction open = nullptr;
  ExecFunction exec = nullptr;
  CloseFunction close = nullptr;
};

std::string utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
  result.resize(static_cast<size_t>(size - 1));
  return result;
}

int collect(void* rows, int columns, char** values, char**) {
  std::string row;
  for (int i = 0; i < columns; ++i) {
    row += values[i] ? values[i] : "<null>";
    row += '\x1f';
  }
  static_cast<std::vector<std::string>*>(rows)->push_back(row);
  return 0;
}

std::optional<std::vector<std::string>> query(const Sqlite& sqlite, Database* database,
                                              const char* sql) {
  std::vector<std::string> rows;
  if (sqlite.exec(database, sql, collect, &rows, nullptr) != kOk) return std::nullopt;
  return rows;
}

// The database's shape; none when it cannot be opened or fails its integrity check.
std::optional<std::vector<std::string>> healthySchema(const Sqlite& sqlite,
                                                      const std::wstring& path, int openFlags) {
  Database* database = nullptr;
  std::optional<std::vector<std::string>> schema;
  if (sqlite.open(utf8(path).c_str(), &database, openFlags, nullptr) == kOk) {
    const auto integrity = query(sqlite, database, "PRAGMA integrity_check");
    if (integrity && *integrity == std::vector<std::string>{"ok\x1f"}) {
      schema = query(sqlite, database,
                     "SELECT type, name, tbl_name, sql FROM sqlite_master "
                     "WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name");
    }
  }
  if (database) sqlite.close(database);
  return schema;
}

}  // namespace

bool keepInstalledDatabase(const std::wstring& installed, const std::wstring& shipped,
                           const std::wstring& sqliteLibrary) {
  if (!pathExists(installed)) return false;
  HMODULE library = LoadLibraryExW(sqliteLibrary.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library) return false;
  Sqlite sqlite;
  sqlite.open = reinterpret_cast<OpenFunction>(
      reinterpret_cast<void*>(GetProcAddress(library, "sqlite3_open_v2")));
  sqlite.exec = reinterpret_cast<ExecFunction>(
      reinterpret_cast<void*>(GetProcAddress(library, "sqlite3_exec")));
  sqlite.close = reinterpret_cast<CloseFunction>(
      reinterpret_cast<void*>(GetProcAddress(library, "sqlite3_close")));
  bool keep = false;
  if (sqlite.open && sqlite.exec && sqlite.close) {
    // Opened for writing, so that SQLite rolls back a write a crashed browser left half done
    // (its hot journal) before the store is judged; read-only, such a store reads as damaged.
    const auto installedSchema = healthySchema(sqlite, installed, kOpenReadWrite);
    const auto shippedSchema = healthySchema(sqlite, shipped, kOpenReadOnly);
    keep = installedSchema && shippedSchema && !shippedSchema->empty() &&
           *installedSchema == *shippedSchema;
  }
  FreeLibrary(library);
  return keep;
}

}  // namespace setup
