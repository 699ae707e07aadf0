// One SQLite connection, closed when the value goes away. The path is UTF-8, as SQLite expects;
// an empty path is refused rather than opening a temporary database. Not thread-safe: a
// connection belongs to one thread at a time.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace ofc {

// The rows of a query as sqlite3_get_table gives them (text, or nothing for NULL), each cell
// whole with its length, NULs included.
using Row = std::vector<std::optional<std::string>>;
using Rows = std::vector<Row>;

class Connection {
 public:
  Connection() = default;
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;

  // Closes any open handle first. False when SQLite could not open the file; errorMessage()
  // then says why.
  bool open(const std::string& path);
  // The same for looking at a file from outside: an existing file only, never created nor
  // written (a journal left by an interrupted write is not rolled back; reads then fail with
  // SQLITE_READONLY), and a lock that a writer holds is waited for up to busyTimeoutMs.
  bool openReadOnly(const std::string& path, int busyTimeoutMs);
  void close();
  bool isOpen() const { return db_ != nullptr; }

  // One run of a statement (sqlite3_exec), no retry; the SQLite result code.
  int exec(const std::string& sql);
  // One run of a query (each statement of the text, its rows in order), no retry; the SQLite
  // result code.
  int query(const std::string& sql, Rows& rows);

  // The message of the last failure on this connection.
  std::string errorMessage() const;
  long long lastInsertRowId() const;
  // True between a "begin" and the commit or rollback that ends it.
  bool inTransaction() const;

 private:
  bool openWith(const std::string& path, int flags);

  sqlite3* db_ = nullptr;
  std::string openError_;
};

}  // namespace ofc
