// The statement runners with the lock retry loop. A failed attempt is tried again after a pause
// of 100 to 199 ms, at most 100 times and within the flavour's budget of total sleep (3000 ms
// ActiveX, 2000 ms NPAPI); the budget ends the loop first. In the NPAPI flavour an error other
// than "database is locked" reopens the connection before the next attempt. Each attempt takes the
// process's turn on the file (CacheStore::takeTurn) and lets it go before its pause.
#pragma once

#include <functional>
#include <string>

#include "store/page_store.h"

namespace ofc {

constexpr int kMaxAttempts = 100;

// One attempt: the SQLite result code, or kGiveUp; on failure `error` holds SQLite's message.
using Attempt = std::function<int(Connection& connection, std::string& error)>;

// An attempt's answer for a failure that waiting cannot mend: the loop ends at once.
constexpr int kGiveUp = -1;

enum class RetryOutcome {
  Done,    // an attempt succeeded
  RanOut,  // the attempts or the budget ran out
  GaveUp,  // an attempt answered kGiveUp
};

// Which failures a read waits out: any (the runners that retry whatever the error is), or only
// another connection's lock (a read step that fails at once on anything else).
enum class RetryOn { AnyFailure, Lock };

enum class FailureLog { Quiet, StandardError };

// SQLITE_BUSY or SQLITE_LOCKED: another connection holds the lock.
bool isLockError(int rc);

// Runs attempt until it succeeds or the loop ends, with the message of the last attempt in
// lastError when given.
RetryOutcome retryLoop(PageStore& store, Lease& lease, const Attempt& attempt, FailureLog log,
                       std::string* lastError = nullptr);

// Every insert, update and delete of whole items and stamps: one statement run as
// transactionWithRetry runs its body, on a connection of its own (ActiveX) or the shared one
// (NPAPI). When the retries run out, the ActiveX flavour leaves the last SQLite message in the
// last-error text.
bool execWithRetry(PageStore& store, const std::string& sql);
// The same on a connection the caller holds.
bool execWithRetry(PageStore& store, Lease& lease, const std::string& sql);

// Statements that must take effect together, inside one immediate transaction that is rolled
// back on failure and retried as a whole; a commit that meets readers is retried on its own,
// its transaction kept. body returns the SQLite result code of its first
// failing statement (filling error), SQLITE_OK, or kGiveUp. When the retries run out, the
// ActiveX flavour leaves the last SQLite message in the last-error text.
RetryOutcome transactionWithRetry(PageStore& store, Lease& lease, const Attempt& body);

// The steps of one read, inside one read transaction so that they all see one state of the file
// (a writer elsewhere cannot change the item between them); retried as a whole.
RetryOutcome readWithRetry(PageStore& store, Lease& lease, RetryOn when, const Attempt& body);

// A query retried on the operation's connection.
RetryOutcome retriedQuery(PageStore& store, Lease& lease, const std::string& sql, Rows& rows,
                          RetryOn when = RetryOn::AnyFailure);

enum class RowState {
  Failed,   // the retries ran out (or, for its callers, the database could not be opened)
  Present,  // at least one row
  Absent,   // no row
};
RowState queryRowState(PageStore& store, Lease& lease, const std::string& sql);

// The plain text-to-integer conversion of ids and flags read back from queries.
long long toInteger(const std::optional<std::string>& cell);

}  // namespace ofc
