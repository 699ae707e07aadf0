#include "store_rows.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "store_file.h"

namespace ofc {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

const char* const kScopeName =
    "case when c.issession=1 then 'session' when c.issession=0 then 'local' else 'other' end";
const char* const kScopeOrder = "case c.issession when 1 then 0 when 0 then 1 else 2 end";
std::string itemOrder() {
  return std::string(" order by cast(c.domain as blob), ") + kScopeOrder +
         ", cast(c.key as blob), c.id";
}

std::string hexOf(const std::string& column) {
  return "case when " + column + " is null then null else hex(" + column + ") end";
}

std::optional<std::string> fromHex(const std::optional<std::string>& cell) {
  if (!cell) return std::nullopt;
  std::string bytes;
  bytes.reserve(cell->size() / 2);
  for (size_t i = 0; i + 1 < cell->size(); i += 2) {
    const int high = hexDigit((*cell)[i]);
    const int low = hexDigit((*cell)[i + 1]);
    if (high < 0 || low < 0) break;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

std::optional<ReadFailure> ask(Connection& connection, const std::string& sql, Rows& rows) {
  // A read-only reader that comes upon a writer's journal just as the writer commits and deletes
  // it takes the journal for one left by an interrupted write (SQLite then wants to roll it back,
  // a write it refuses). Such a journal is gone at the next try; one that stays for the writer's
  // whole budget is taken as what it looks like.
  const auto giveUpAt =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kStoreBusyWaitMs);
  int rc = connection.query(sql, rows);
  while ((rc & 0xFF) == SQLITE_READONLY && std::chrono::steady_clock::now() < giveUpAt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    rc = connection.query(sql, rows);
  }
  if (rc == SQLITE_OK) return std::nullopt;
  return ReadFailure{rc, connection.errorMessage()};
}

bool isUnreadableCode(int code) {
  switch (code & 0xFF) {
    case SQLITE_PERM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
    case SQLITE_INTERRUPT:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_AUTH:
      return true;
    default:
      return false;
  }
}

std::string unreadableReason(const ReadFailure& failure) {
  switch (failure.code & 0xFF) {
    case SQLITE_READONLY:
      // The only write a reader attempts is the rollback of a hot journal.
      return "a journal of an interrupted write (ofcache.db-journal) waits to be rolled back; the "
             "plug-ins roll it back when they next open the store, a read-only look cannot";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return failure.message +
             " (another program, such as a browser writing, kept the lock for the whole wait; "
             "try again)";
    default:
      return failure.message;
  }
}

}  // namespace ofc
