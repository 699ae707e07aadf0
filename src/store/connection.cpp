/*
 * Wraps one SQLite handle. Every open goes through openWith, which closes any earlier handle and
 * records why an open failed, so errorMessage answers whether or not a handle exists. exec and
 * query each run their text once and return SQLite's result code, or SQLITE_CANTOPEN when nothing
 * is open. A move hands the handle over and leaves the source closed.
 */
#include "store/connection.h"

#include <sqlite3.h>

#include <utility>

namespace ofc {

Connection::~Connection() {
  close();
}

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), openError_(std::move(other.openError_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    // This side's own handle is closed before it takes the other's; a self-move changes nothing.
    close();
    db_ = std::exchange(other.db_, nullptr);
    openError_ = std::move(other.openError_);
  }
  return *this;
}

bool Connection::open(const std::string& path) {
  return openWith(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

bool Connection::openReadOnly(const std::string& path, int busyTimeoutMs) {
  if (!openWith(path, SQLITE_OPEN_READONLY)) return false;
  // Only the read-only open sets a busy timeout, and only once the open has succeeded.
  sqlite3_busy_timeout(db_, busyTimeoutMs);
  return true;
}

bool Connection::openWith(const std::string& path, int flags) {
  close();
  openError_.clear();
  if (path.empty()) {
    openError_ = sqlite3_errstr(SQLITE_CANTOPEN);
    return false;
  }
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite may hand back a handle even when the open fails; its message is taken before the
    // handle is closed.
    openError_ = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return false;
  }
  db_ = db;
  return true;
}

void Connection::close() {
  if (db_) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

int Connection::exec(const std::string& sql) {
  if (!db_) return SQLITE_CANTOPEN;
  return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

int Connection::query(const std::string& sql, Rows& rows) {
  rows.clear();
  if (!db_) return SQLITE_CANTOPEN;
  // Each statement of the text in turn, its cells read with their lengths: a value kept whole
  // may hold a NUL, which sqlite3_get_table would cut it at.
  const char* next = sql.c_str();
  int rc = SQLITE_OK;
  while (rc == SQLITE_OK && *next) {
    sqlite3_stmt* statement = nullptr;
    // A tail holding only whitespace or comments prepares to no statement, and the break then ends
    // the loop with SQLITE_OK.
    rc = sqlite3_prepare_v2(db_, next, -1, &statement, &next);
    if (rc != SQLITE_OK || !statement) break;
    const int columnCount = sqlite3_column_count(statement);
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
      Row row;
      row.reserve(static_cast<size_t>(columnCount));
      for (int c = 0; c < columnCount; ++c) {
        const int type = sqlite3_column_type(statement, c);
        if (type == SQLITE_NULL) {
          row.emplace_back(std::nullopt);
          continue;
        }
        // Numbers come as text, as sqlite3_get_table gives them; the pointer first, then the
        // length of that form.
        const void* cell = type == SQLITE_BLOB ? sqlite3_column_blob(statement, c)
                                               : sqlite3_column_text(statement, c);
        const auto bytes = static_cast<size_t>(sqlite3_column_bytes(statement, c));
        row.emplace_back(cell ? std::string(static_cast<const char*>(cell), bytes) : std::string());
      }
      rows.push_back(std::move(row));
    }
    const int finalized = sqlite3_finalize(statement);
    // SQLITE_DONE means every row was read, so finalize's code decides whether the next statement
    // runs. Any other step code is kept as the failure.
    rc = rc == SQLITE_DONE ? finalized : rc;
  }
  // On failure the rows of earlier statements are dropped too, so a caller gets all the rows or
  // none.
  if (rc != SQLITE_OK) rows.clear();
  return rc;
}

std::string Connection::errorMessage() const {
  // Without a handle the message is the recorded open error, or SQLITE_CANTOPEN's text when none
  // was recorded.
  if (!db_) return openError_.empty() ? sqlite3_errstr(SQLITE_CANTOPEN) : openError_;
  return sqlite3_errmsg(db_);
}

long long Connection::lastInsertRowId() const {
  return db_ ? static_cast<long long>(sqlite3_last_insert_rowid(db_)) : 0;
}

bool Connection::inTransaction() const {
  // Autocommit being off means a transaction is open.
  return db_ != nullptr && sqlite3_get_autocommit(db_) == 0;
}

}  // namespace ofc
