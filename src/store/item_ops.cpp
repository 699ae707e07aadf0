#include "store/item_ops.h"

#include <sqlite3.h>

#include <optional>
#include <utility>

#include "store/retry.h"
#include "store/statements.h"
#include "store/timeout_text.h"

namespace ofc {
namespace {

bool storeUnavailable(PageStore& store) {
  return store.flavour().sharedConnection && !store.connect().ok();
}

std::string nowText(PageStore& store) {
  return formatStamp(store.platform().clock->now());
}

// Runs one statement of a transaction body, keeping SQLite's message on failure.
int step(Connection& connection, const std::string& statement, std::string& error) {
  const int rc = connection.exec(statement);
  if (rc != SQLITE_OK) error = connection.errorMessage();
  return rc;
}

// Runs one query of a transaction body, keeping SQLite's message on failure.
int ask(Connection& connection, const std::string& query, Rows& rows, std::string& error) {
  const int rc = connection.query(query, rows);
  if (rc != SQLITE_OK) error = connection.errorMessage();
  return rc;
}

// The first column of the first row as an integer; `missing` when there is no row.
long long firstInteger(const Rows& rows, long long missing) {
  return rows.empty() || rows.front().empty() ? missing : toInteger(rows.front().front());
}

std::string firstText(const Rows& rows) {
  return rows.empty() || rows.front().empty() ? std::string()
                                              : rows.front().front().value_or(std::string());
}

// The value's bytes in pieces of kPieceBytes, cut without regard to characters: each piece keeps
// the value's form, and joining them restores the bytes.
int writePieces(Connection& connection, long long id, const ItemValue& value, std::string& error) {
  for (size_t offset = 0; offset < value.bytes.size(); offset += kPieceBytes) {
    const ItemValue piece(value.bytes.substr(offset, kPieceBytes), value.form);
    const int rc = step(connection, sql::insertPiece(id, piece), error);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

// The form a value read back is in: a blob is the Unicode form, which only this version writes;
// anything else (text, and NULL or a number that a row may hold) reads as it always did.
ValueForm formOf(const Row& row) {
  return row.size() > 1 && row[1] == std::string("blob") ? ValueForm::Unicode : ValueForm::CodePage;
}

// Deletes the pieces of every listed id (a row id that reads as 0 has none).
int deleteListedPieces(Connection& connection, const Rows& ids, std::string& error) {
  for (const Row& row : ids) {
    const long long id = row.empty() ? 0 : toInteger(row.front());
    if (id == 0) continue;
    const int rc = step(connection, sql::deletePieces(id), error);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

// The steps of one read of a value (checkhasext, then the short value, or getParent and
// GetextItem), on the connection of the caller's read transaction. value stays empty when the
// item is missing or its pieces are. A long value takes the form of its first piece: the pieces
// of one value are written together, in one form, and go together.
int readValue(Connection& connection, const Flavour& flavour, const ItemRef& item,
              const std::string& domain, std::optional<ItemValue>& value, std::string& error) {
  value.reset();
  const std::string& key = item.key;
  const bool bGlobal = item.bGlobal;
  const int scope = issession(item.scope);
  Rows rows;
  int rc = ask(connection, sql::selectHasExt(flavour, key, bGlobal, domain, scope), rows, error);
  if (rc != SQLITE_OK) return rc;
  const long long hasext = firstInteger(rows, -1);
  if (hasext == 0) {
    rc = ask(connection, sql::selectValue(flavour, key, bGlobal, domain, scope), rows, error);
    if (rc == SQLITE_OK && !rows.empty()) value = ItemValue(firstText(rows), formOf(rows.front()));
    return rc;
  }
  if (hasext != 1) return SQLITE_OK;
  rc = ask(connection, sql::selectId(key, bGlobal, domain, scope), rows, error);
  const long long id = firstInteger(rows, 0);
  if (rc != SQLITE_OK || id == 0) return rc;
  rc = ask(connection, sql::selectPieces(id, bGlobal), rows, error);
  if (rc != SQLITE_OK || rows.empty()) return rc;
  std::string joined;
  for (const Row& row : rows) {
    if (!row.empty() && row.front()) joined += *row.front();
  }
  value = ItemValue(std::move(joined), formOf(rows.front()));
  return SQLITE_OK;
}

}  // namespace

RowState uniqueCheck(PageStore& store, const ItemRef& item) {
  Lease lease = store.connect();
  if (!lease.ok()) {
    store.reportSqliteError(lease.openError());
    return RowState::Failed;
  }
  const RowState state = queryRowState(store, lease,
                                       sql::exists(store.flavour(), item.key, item.bGlobal,
                                                   store.currentDomain(), issession(item.scope)));
  if (state == RowState::Failed) store.report(messages::kUniqueCheckLock);
  return state;
}

long long getParent(PageStore& store, const ItemRef& item) {
  Lease lease = store.connect();
  if (!lease.ok()) return 0;
  Rows rows;
  if (retriedQuery(
          store, lease,
          sql::selectId(item.key, item.bGlobal, store.currentDomain(), issession(item.scope)), rows,
          RetryOn::Lock) != RetryOutcome::Done) {
    store.report(messages::kGetParentFailed);
    return 0;
  }
  return firstInteger(rows, 0);
}

bool storeSetItem(PageStore& store, const ItemRef& item, const ItemValue& value,
                  long long lSecond) {
  if (storeUnavailable(store)) return false;
  const std::string timeout = timeoutText(store.platform().clock->now(), lSecond);
  const bool isLong = value.bytes.size() >= kLongValueBytes;

  const RowState state = uniqueCheck(store, item);
  if (state == RowState::Failed) return false;

  // The row, the removal of old pieces and the new pieces go in one transaction, so a failed
  // write leaves the old value whole. The id is looked up again inside it, so a row that
  // another process inserted since uniqueCheck is updated rather than duplicated.
  bool inserting = state == RowState::Absent;
  const std::string& key = item.key;
  const int scope = issession(item.scope);
  Lease lease = store.connect();
  const RetryOutcome written =
      transactionWithRetry(store, lease, [&](Connection& connection, std::string& error) {
        const std::string domain = store.currentDomain();
        const std::string domainText = item.bGlobal ? std::string() : domain;
        Rows rows;
        int rc = ask(connection, sql::selectId(key, item.bGlobal, domain, scope), rows, error);
        if (rc != SQLITE_OK) return rc;
        const long long id = firstInteger(rows, 0);
        inserting = id == 0;
        if (inserting) {
          if (!isLong)
            return step(connection, sql::insertShort(value, key, domainText, timeout, scope),
                        error);
          rc = step(connection, sql::insertLong(key, domainText, timeout, scope), error);
          return rc == SQLITE_OK
                     ? writePieces(connection, connection.lastInsertRowId(), value, error)
                     : rc;
        }
        rc = step(connection, sql::deletePieces(id), error);
        if (rc == SQLITE_OK && isLong) rc = writePieces(connection, id, value, error);
        if (rc != SQLITE_OK) return rc;
        // A long value's row holds empty text, whatever the form of its pieces.
        return step(connection,
                    sql::update(store.flavour(), isLong ? ItemValue() : value, isLong ? 1 : 0,
                                timeout, key, item.bGlobal, domain, scope),
                    error);
      });
  if (written != RetryOutcome::Done) {
    store.report(inserting ? messages::kInsertFailed : messages::kUpdateFailed);
    return false;
  }
  return true;
}

ItemValue storeGetItem(PageStore& store, const ItemRef& item) {
  Lease lease = store.connect();
  if (storeUnavailable(store) || !lease.ok()) {
    store.report(messages::kNotFound);
    return ItemValue();
  }
  const std::string domain = store.currentDomain();
  std::optional<ItemValue> value;
  const RetryOutcome read = readWithRetry(
      store, lease, RetryOn::AnyFailure, [&](Connection& connection, std::string& error) {
        return readValue(connection, store.flavour(), item, domain, value, error);
      });
  if (read != RetryOutcome::Done) {
    store.report(messages::kHasExtLock);
    return ItemValue();
  }
  if (!value) {
    store.report(messages::kNotFound);
    return ItemValue();
  }
  return std::move(*value);
}

bool deleteWithPieces(PageStore& store, Lease& lease, long long id, const std::string& rowDelete) {
  return transactionWithRetry(store, lease, [&](Connection& connection, std::string& error) {
           if (id != 0) {
             const int rc = step(connection, sql::deletePieces(id), error);
             if (rc != SQLITE_OK) return rc;
           }
           return step(connection, rowDelete, error);
         }) == RetryOutcome::Done;
}

bool storeRemoveItem(PageStore& store, const ItemRef& item) {
  if (storeUnavailable(store)) return false;
  const std::string domain = store.currentDomain();
  const int scope = issession(item.scope);
  // The ids are looked up inside the transaction, so the pieces of a row that another process
  // wrote since cannot be left behind.
  Lease lease = store.connect();
  return transactionWithRetry(store, lease, [&](Connection& connection, std::string& error) {
           Rows ids;
           int rc =
               ask(connection, sql::selectId(item.key, item.bGlobal, domain, scope), ids, error);
           if (rc == SQLITE_OK) rc = deleteListedPieces(connection, ids, error);
           if (rc != SQLITE_OK) return rc;
           return step(connection, sql::removeItem(item.key, item.bGlobal, domain, scope), error);
         }) == RetryOutcome::Done;
}

bool storeContainsKey(PageStore& store, const ItemRef& item) {
  return getParent(store, item) != 0;
}

bool storeClear(PageStore& store, bool bGlobal, Scope scope) {
  if (storeUnavailable(store)) return false;
  const std::string domain = store.currentDomain();
  const int flag = issession(scope);
  // Listed inside the transaction, so that no item written meanwhile loses its row but keeps
  // its pieces. A listing that fails for any reason but a lock ends the clear at once.
  Lease lease = store.connect();
  if (!lease.ok()) return false;
  return transactionWithRetry(store, lease, [&](Connection& connection, std::string& error) {
           Rows ids;
           int rc = ask(connection, sql::listIds(bGlobal, domain, flag), ids, error);
           if (rc != SQLITE_OK) return isLockError(rc) ? rc : kGiveUp;
           rc = deleteListedPieces(connection, ids, error);
           if (rc != SQLITE_OK) return rc;
           return step(connection, sql::clear(bGlobal, domain, flag), error);
         }) == RetryOutcome::Done;
}

bool checkTimeout(PageStore& store, const std::string& key, const std::string& domainText) {
  if (storeUnavailable(store)) return false;
  Lease lease = store.connect();
  if (!lease.ok()) return false;
  return checkTimeout(store, lease, key, domainText);
}

bool checkTimeout(PageStore& store, Lease& lease, const std::string& key,
                  const std::string& domainText) {
  Rows rows;
  if (retriedQuery(store, lease, sql::selectTimeout(key, domainText), rows) != RetryOutcome::Done)
    return true;
  if (rows.empty()) {
    store.report(messages::kNotFound);
    return false;
  }
  if (isAlive(store.flavour(), nowText(store), firstText(rows))) return true;
  store.report(messages::kExpired);
  return false;
}

}  // namespace ofc
