#include "store/retry.h"

#include <sqlite3.h>

#include <cstdlib>

namespace ofc {
namespace {

constexpr const char* kLockedMessage = "database is locked";

// A failure the caller does not wait out becomes kGiveUp.
int retriable(RetryOn when, int rc) {
  return rc != SQLITE_OK && when == RetryOn::Lock && !isLockError(rc) ? kGiveUp : rc;
}

}  // namespace

bool isLockError(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

RetryOutcome retryLoop(PageStore& store, Lease& lease, const Attempt& attempt, FailureLog log,
                       std::string* lastError) {
  const Flavour& flavour = store.flavour();
  Clock& clock = *store.platform().clock;
  unsigned waited = 0;
  const auto ranOut = [&store](int attempts, unsigned waitedMs, const std::string& error) {
    store.log().lockWaitRanOut(store.currentDomain(), attempts, waitedMs, error);
    return RetryOutcome::RanOut;
  };
  for (int attempts = 1;; ++attempts) {
    std::string error;
    if (!lease.ok()) {
      error = lease.openError();
    } else {
      int rc = SQLITE_OK;
      {
        const std::unique_lock<std::mutex> turn = store.cache().takeTurn();
        rc = attempt(lease.connection(), error);
      }
      if (rc == SQLITE_OK) return RetryOutcome::Done;
      if (rc == kGiveUp) {
        if (lastError) *lastError = error;
        return RetryOutcome::GaveUp;
      }
    }
    if (lastError) *lastError = error;
    if (flavour.isActiveX() && log == FailureLog::StandardError) {
      store.platform().errors->write(openFailedLine(error));
    }
    if (flavour.isNpapi() && error != kLockedMessage) lease.reopen();

    const unsigned delay = clock.random() % 100 + 100;
    waited += delay;
    if (waited > flavour.retryBudgetMs) return ranOut(attempts, waited - delay, error);
    // A background page that is stopping abandons its work quietly.
    if (!store.pause(delay)) return RetryOutcome::GaveUp;
    if (attempts >= kMaxAttempts) return ranOut(attempts, waited, error);
  }
}

bool execWithRetry(PageStore& store, const std::string& sql) {
  Lease lease = store.connect();
  return execWithRetry(store, lease, sql);
}

bool execWithRetry(PageStore& store, Lease& lease, const std::string& sql) {
  return transactionWithRetry(store, lease, [&sql](Connection& connection, std::string& error) {
           const int rc = connection.exec(sql);
           if (rc != SQLITE_OK) error = connection.errorMessage();
           return rc;
         }) == RetryOutcome::Done;
}

RetryOutcome transactionWithRetry(PageStore& store, Lease& lease, const Attempt& body) {
  std::string lastError;
  // A commit that finds readers on the file keeps its claim on the lock, which lets no new
  // reader in, and is tried again on its own after the pause: the readers it met are gone by
  // then. Starting over instead would let a steady stream of readers keep it out for good.
  bool committing = false;
  const RetryOutcome outcome = retryLoop(
      store, lease,
      [&body, &committing](Connection& connection, std::string& error) {
        committing = committing && connection.inTransaction();
        int rc = SQLITE_OK;
        if (!committing) {
          rc = connection.exec("begin immediate transaction");
          if (rc == SQLITE_OK) rc = body(connection, error);
        }
        if (rc == SQLITE_OK) {
          rc = connection.exec("commit transaction");
          committing = isLockError(rc) && connection.inTransaction();
        }
        if (rc != SQLITE_OK) {
          if (error.empty()) error = connection.errorMessage();
          if (!committing) connection.exec("rollback transaction");
        }
        return rc;
      },
      FailureLog::StandardError, &lastError);
  if (outcome != RetryOutcome::Done && lease.ok() && lease.connection().inTransaction()) {
    lease.connection().exec("rollback transaction");
  }
  if (outcome == RetryOutcome::RanOut) store.reportSqliteError(lastError);
  return outcome;
}

RetryOutcome readWithRetry(PageStore& store, Lease& lease, RetryOn when, const Attempt& body) {
  return retryLoop(
      store, lease,
      [&body, when](Connection& connection, std::string& error) {
        // Deferred: the first query takes the shared lock and the commit lets it go, so no
        // writer can commit between the steps.
        int rc = connection.exec("begin transaction");
        if (rc == SQLITE_OK) rc = body(connection, error);
        if (rc != SQLITE_OK && rc != kGiveUp && error.empty()) error = connection.errorMessage();
        connection.exec(rc == SQLITE_OK ? "commit transaction" : "rollback transaction");
        return rc == kGiveUp ? rc : retriable(when, rc);
      },
      FailureLog::Quiet);
}

RetryOutcome retriedQuery(PageStore& store, Lease& lease, const std::string& sql, Rows& rows,
                          RetryOn when) {
  return retryLoop(
      store, lease,
      [&sql, &rows, when](Connection& connection, std::string& error) {
        const int rc = connection.query(sql, rows);
        if (rc != SQLITE_OK) error = connection.errorMessage();
        return retriable(when, rc);
      },
      FailureLog::Quiet);
}

RowState queryRowState(PageStore& store, Lease& lease, const std::string& sql) {
  Rows rows;
  if (retriedQuery(store, lease, sql, rows) != RetryOutcome::Done) return RowState::Failed;
  return rows.empty() ? RowState::Absent : RowState::Present;
}

long long toInteger(const std::optional<std::string>& cell) {
  return cell ? std::atoll(cell->c_str()) : 0;
}

}  // namespace ofc
