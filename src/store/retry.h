// The statement runners with the lock retry loop. A failed attempt is tried again after a pause
// of 100 to 199 ms, at most 100 times and within the flavour's budget of total sleep (3000 ms
// ActiveX, 2000 ms NPAPI); the budget ends the loop first. In the NPAPI flavour an error other
// than "database is locked" reopens the connection before the next attempt.
#pragma once

#include <functional>
#include <string>

#include "store/cache_store.h"

namespace ofc {

constexpr int kMaxAttempts = 100;

// One attempt: the SQLite result code; on failure `error` holds SQLite's message.
using Attempt = std::function<int(Connection& connection, std::string& error)>;

enum class FailureLog { Quiet, StandardError };

// Runs attempt until it succeeds or the loop gives up; false when it gave up, with the message
// of the last attempt in lastError when given.
bool retryLoop(CacheStore& store, Lease& lease, const Attempt& attempt, FailureLog log,
               std::string* lastError = nullptr);

// Every insert, update and delete of whole items and stamps: on a connection of its own
// (ActiveX) or the shared one (NPAPI). When the retries run out, the ActiveX flavour leaves the
// last SQLite message in the last-error text.
bool execWithRetry(CacheStore& store, const std::string& sql);

// Statements that must take effect together, inside one immediate transaction that is rolled
// back on failure and retried as a whole. body returns the SQLite result code of its first
// failing statement (filling error), or SQLITE_OK.
bool transactionWithRetry(CacheStore& store, Lease& lease, const Attempt& body);

// A query retried on the operation's connection; false when the retries ran out.
bool retriedQuery(CacheStore& store, Lease& lease, const std::string& sql, Rows& rows);

// 0 retries ran out; 1 at least one row; 2 no row.
int queryRowState(CacheStore& store, Lease& lease, const std::string& sql);

// -2 retries ran out; -1 no row; else the first column of the first row as an integer.
int queryFirstInt(CacheStore& store, Lease& lease, const std::string& sql);

// The plain text-to-integer conversion of ids and flags read back from queries.
long long toInteger(const std::optional<std::string>& cell);

}  // namespace ofc
