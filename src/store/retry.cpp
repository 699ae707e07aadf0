#include "store/retry.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace ofc {
namespace {

constexpr const char* kLockedMessage = "database is locked";

}  // namespace

bool retryLoop(CacheStore& store, Lease& lease, const Attempt& attempt, FailureLog log,
               std::string* lastError) {
  const Flavour& flavour = store.flavour();
  Clock& clock = *store.platform().clock;
  unsigned waited = 0;
  for (int attempts = 1;; ++attempts) {
    std::string error;
    if (!lease.ok()) {
      error = lease.openError();
    } else if (attempt(lease.connection(), error) == SQLITE_OK) {
      return true;
    }
    if (lastError) *lastError = error;
    if (flavour.isActiveX() && log == FailureLog::StandardError) {
      std::fprintf(stderr, kOpenFailedLine, error.c_str());
    }
    if (flavour.isNpapi() && error != kLockedMessage) lease.reopen();

    const unsigned delay = clock.random() % 100 + 100;
    waited += delay;
    if (waited > flavour.retryBudgetMs) return false;
    clock.sleepMs(delay);
    if (attempts >= kMaxAttempts) return false;
  }
}

bool execWithRetry(CacheStore& store, const std::string& sql) {
  Lease lease = store.connect();
  std::string lastError;
  const bool ok = retryLoop(
      store, lease,
      [&sql](Connection& connection, std::string& error) {
        const int rc = connection.exec(sql);
        if (rc != SQLITE_OK) error = connection.errorMessage();
        return rc;
      },
      FailureLog::StandardError, &lastError);
  if (!ok) store.reportSqliteError(lastError);
  return ok;
}

bool transactionWithRetry(CacheStore& store, Lease& lease, const Attempt& body) {
  std::string lastError;
  const bool ok = retryLoop(
      store, lease,
      [&body](Connection& connection, std::string& error) {
        int rc = connection.exec("begin immediate transaction");
        if (rc == SQLITE_OK) rc = body(connection, error);
        if (rc == SQLITE_OK) rc = connection.exec("commit transaction");
        if (rc != SQLITE_OK) {
          if (error.empty()) error = connection.errorMessage();
          connection.exec("rollback transaction");
        }
        return rc;
      },
      FailureLog::StandardError, &lastError);
  if (!ok) store.reportSqliteError(lastError);
  return ok;
}

bool retriedQuery(CacheStore& store, Lease& lease, const std::string& sql, Rows& rows) {
  return retryLoop(
      store, lease,
      [&sql, &rows](Connection& connection, std::string& error) {
        const int rc = connection.query(sql, rows);
        if (rc != SQLITE_OK) error = connection.errorMessage();
        return rc;
      },
      FailureLog::Quiet);
}

int queryRowState(CacheStore& store, Lease& lease, const std::string& sql) {
  Rows rows;
  if (!retriedQuery(store, lease, sql, rows)) return 0;
  return rows.empty() ? 2 : 1;
}

int queryFirstInt(CacheStore& store, Lease& lease, const std::string& sql) {
  Rows rows;
  if (!retriedQuery(store, lease, sql, rows)) return -2;
  if (rows.empty() || rows.front().empty()) return -1;
  return static_cast<int>(toInteger(rows.front().front()));
}

long long toInteger(const std::optional<std::string>& cell) {
  return cell ? std::atoll(cell->c_str()) : 0;
}

}  // namespace ofc
