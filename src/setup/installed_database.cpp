/*
 * Judges the user's installed store by loading SQLite at run time, taking four entry points by
 * name and running every check through one read-write connection that waits out other processes'
 * locks. The steps run in order: the integrity check, then the columns of each listed table, then
 * the shipped store's tables and indexes that the installed one lacks, which are created together
 * in one transaction. A failing step's primary result code becomes busy, damaged or unjudged, and
 * the library is freed once the verdict is reached.
 */
#include "setup/installed_database.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "setup/folders.h"
#include "store/store_tables.h"

namespace setup {
namespace {

// The few SQLite entry points used, declared here so that nothing of SQLite is linked.
struct Database;
using Row = int (*)(void*, int, char**, char**);
using OpenFunction = int (*)(const char*, Database**, int, const char*);
using ExecFunction = int (*)(Database*, const char*, Row, void*, char**);
using CloseFunction = int (*)(Database*);
using BusyTimeoutFunction = int (*)(Database*, int);
// SQLite's published open flags and primary result codes, written out because its header is not
// included.
constexpr int kOpenReadOnly = 0x00000001;
constexpr int kOpenReadWrite = 0x00000002;
constexpr int kOk = 0;
constexpr int kBusy = 5;
constexpr int kLocked = 6;
constexpr int kCorrupt = 11;
constexpr int kNotADatabase = 26;

// Filled from the loaded library; the store is judged only when all four were found.
struct Sqlite {
  OpenFunction open = nullptr;
  ExecFunction exec = nullptr;
  CloseFunction close = nullptr;
  BusyTimeoutFunction busyTimeout = nullptr;
};

// The path goes to sqlite3_open_v2 as UTF-8; with -1 the size counts the terminating null, so
// L"ab" gives 3 and the result is cut to 2 bytes, and a failed conversion gives an empty string.
std::string utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
  result.resize(static_cast<size_t>(size - 1));
  return result;
}

// SQLite compares names ignoring ASCII case.
std::string lowered(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return name;
}

using Rows = std::vector<std::vector<std::string>>;

// The exec callback: one call per row, a NULL value kept as an empty string; returning 0 lets exec
// go on to the next row.
int collect(void* rows, int columns, char** values, char**) {
  std::vector<std::string> row;
  for (int i = 0; i < columns; ++i) row.emplace_back(values[i] ? values[i] : "");
  static_cast<Rows*>(rows)->push_back(std::move(row));
  return 0;
}

// A connection with the lock wait set; closed with the object.
class Connection {
 public:
  Connection(const Sqlite& sqlite, const std::wstring& path, int flags) : sqlite_(sqlite) {
    opened_ = sqlite_.open(utf8(path).c_str(), &database_, flags, nullptr);
    // The lock wait is set only on a successful open; otherwise every run returns the open's code.
    if (opened_ == kOk) sqlite_.busyTimeout(database_, kStoreBusyMilliseconds);
  }
  ~Connection() {
    // The handle is closed whenever open gave one, including after a failed open.
    if (database_) sqlite_.close(database_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // SQLite's primary result code.
  int run(const std::string& sql, Rows* rows = nullptr) {
    // Masking keeps the primary code, so an extended code such as 261 becomes 5, busy.
    if (opened_ != kOk) return opened_ & 0xff;
    return sqlite_.exec(database_, sql.c_str(), rows ? collect : nullptr, rows, nullptr) & 0xff;
  }

 private:
  const Sqlite& sqlite_;
  Database* database_ = nullptr;
  int opened_ = kOk;
};

// What a failed step says about the store: busy, damaged, or nothing that can be judged.
StoreVerdict verdictOfFailure(int code) {
  if (code == kBusy || code == kLocked) return StoreVerdict::kBusy;
  if (code == kCorrupt || code == kNotADatabase) return StoreVerdict::kDamaged;
  return StoreVerdict::kUnjudged;
}

// The shipped store's tables, then its indexes, as (name, statement); empty when it cannot be
// read.
Rows shippedStatements(const Sqlite& sqlite, const std::wstring& shipped) {
  Connection connection(sqlite, shipped, kOpenReadOnly);
  Rows rows;
  // Tables sort before indexes, because type = 'index' is false for them, so each index's table is
  // made first; SQLite's internal objects and entries with no statement are left out.
  if (connection.run("SELECT name, sql FROM sqlite_master WHERE type IN ('table', 'index') AND "
                     "sql IS NOT NULL AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                     "ORDER BY type = 'index', rowid",
                     &rows) != kOk) {
    return {};
  }
  return rows;
}

StoreVerdict judge(const Sqlite& sqlite, const std::wstring& installed,
                   const std::wstring& shipped) {
  Connection store(sqlite, installed, kOpenReadWrite);
  // The first read rolls back a hot journal, so the check sees the store as last committed.
  Rows integrity;
  if (const int code = store.run("PRAGMA integrity_check", &integrity); code != kOk) {
    return verdictOfFailure(code);
  }
  // A healthy store gives exactly one row holding "ok"; anything else lists problems.
  if (integrity.size() != 1 || integrity[0].size() != 1 || integrity[0][0] != "ok") {
    return StoreVerdict::kDamaged;
  }
  // A table the statements use must have every column they name; a missing table is made below.
  bool lackingTable = false;
  for (const ofc::StoreTable& table : ofc::kStoreTables) {
    Rows columns;
    const int code = store.run(
        "SELECT name FROM pragma_table_info('" + std::string(table.name) + "')", &columns);
    if (code != kOk) return verdictOfFailure(code);
    // No rows means the table does not exist, which only marks it as to be made.
    if (columns.empty()) {
      lackingTable = true;
      continue;
    }
    for (const std::string& needed : table.columns) {
      const bool found = std::any_of(columns.begin(), columns.end(), [&](const auto& row) {
        return lowered(row.at(0)) == lowered(needed);
      });
      if (!found) return StoreVerdict::kDamaged;
    }
  }
  Rows present;
  if (const int code = store.run("SELECT name FROM sqlite_master", &present); code != kOk) {
    return verdictOfFailure(code);
  }
  const Rows shippedShape = shippedStatements(sqlite, shipped);
  // Without the shipped statements a missing table cannot be made.
  if (shippedShape.empty() && lackingTable) return StoreVerdict::kUnjudged;
  std::vector<std::string> missing;
  for (const auto& statement : shippedShape) {
    const bool found = std::any_of(present.begin(), present.end(), [&](const auto& row) {
      return lowered(row.at(0)) == lowered(statement.at(0));
    });
    // The second column, the statement text, is what gets run for each name the store lacks.
    if (!found) missing.push_back(statement.at(1));
  }
  if (missing.empty()) return StoreVerdict::kKept;
  // All of the shipped shape or none of it.
  if (const int code = store.run("BEGIN IMMEDIATE"); code != kOk) return verdictOfFailure(code);
  for (const std::string& statement : missing) {
    if (const int code = store.run(statement); code != kOk) {
      store.run("ROLLBACK");
      return verdictOfFailure(code);
    }
  }
  if (const int code = store.run("COMMIT"); code != kOk) {
    store.run("ROLLBACK");
    return verdictOfFailure(code);
  }
  return StoreVerdict::kKept;
}

template <typename Function>
Function entryPoint(HMODULE library, const char* name) {
  // GetProcAddress returns nullptr for a missing name, which the check in judgeInstalledStore
  // catches.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace

StoreVerdict judgeInstalledStore(const std::wstring& installed, const std::wstring& shipped,
                                 const std::wstring& sqliteLibrary) {
  if (!pathExists(installed)) return StoreVerdict::kMissing;
  // With a full path, this flag makes the library's dependencies be searched for in its own
  // folder.
  HMODULE library = LoadLibraryExW(sqliteLibrary.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library) return StoreVerdict::kUnjudged;
  Sqlite sqlite;
  sqlite.open = entryPoint<OpenFunction>(library, "sqlite3_open_v2");
  sqlite.exec = entryPoint<ExecFunction>(library, "sqlite3_exec");
  sqlite.close = entryPoint<CloseFunction>(library, "sqlite3_close");
  sqlite.busyTimeout = entryPoint<BusyTimeoutFunction>(library, "sqlite3_busy_timeout");
  const StoreVerdict verdict = sqlite.open && sqlite.exec && sqlite.close && sqlite.busyTimeout
                                   ? judge(sqlite, installed, shipped)
                                   : StoreVerdict::kUnjudged;
  // The connections were closed at the end of judge, so none outlives the library.
  FreeLibrary(library);
  return verdict;
}

}  // namespace setup
