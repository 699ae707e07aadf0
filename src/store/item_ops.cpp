#include "store/item_ops.h"

#include <sqlite3.h>

#include "store/retry.h"
#include "store/statements.h"
#include "store/timeout_text.h"

namespace ofc {
namespace {

bool storeUnavailable(CacheStore& store) {
  return store.flavour().sharedConnection && !store.connected();
}

std::string nowText(CacheStore& store) {
  return formatStamp(store.platform().clock->now());
}

// Runs one statement of a transaction body, keeping SQLite's message on failure.
int step(Connection& connection, const std::string& statement, std::string& error) {
  const int rc = connection.exec(statement);
  if (rc != SQLITE_OK) error = connection.errorMessage();
  return rc;
}

int writePieces(Connection& connection, long long id, const std::string& value,
                std::string& error) {
  for (size_t offset = 0; offset < value.size(); offset += kPieceBytes) {
    const int rc = step(connection, sql::insertPiece(id, value.substr(offset, kPieceBytes)), error);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

}  // namespace

int uniqueCheck(CacheStore& store, const std::string& key, bool bGlobal, int issession) {
  Lease lease = store.connect();
  if (!lease.ok()) {
    store.reportSqliteError(lease.openError());
    return 0;
  }
  const int state = queryRowState(
      store, lease, sql::exists(store.flavour(), key, bGlobal, store.currentDomain(), issession));
  if (state == 0) store.report(messages::kUniqueCheckLock);
  return state;
}

long long getParent(CacheStore& store, const std::string& key, bool bGlobal, int issession) {
  Lease lease = store.connect();
  if (!lease.ok()) return 0;
  Rows rows;
  if (lease.connection().query(sql::selectId(key, bGlobal, store.currentDomain(), issession),
                               rows) != SQLITE_OK) {
    store.report(messages::kGetParentFailed);
    return 0;
  }
  return rows.empty() || rows.front().empty() ? 0 : toInteger(rows.front().front());
}

int checkhasext(CacheStore& store, const std::string& key, bool bGlobal, int issession) {
  Lease lease = store.connect();
  if (!lease.ok()) return -1;
  const int hasext = queryFirstInt(
      store, lease,
      sql::selectHasExt(store.flavour(), key, bGlobal, store.currentDomain(), issession));
  if (hasext == -2) {
    store.report(messages::kHasExtLock);
    return 0;
  }
  return hasext;
}

std::string GetextItem(CacheStore& store, long long id, bool bGlobal) {
  Lease lease = store.connect();
  Rows rows;
  if (!lease.ok() || lease.connection().query(sql::selectPieces(id, bGlobal), rows) != SQLITE_OK ||
      rows.empty()) {
    store.report(messages::kNotFound);
    return std::string();
  }
  std::string value;
  for (const Row& row : rows) {
    if (!row.empty() && row.front()) value += *row.front();
  }
  return value;
}

bool storeSetItem(CacheStore& store, const std::string& key, const std::string& value, bool bGlobal,
                  int issession, long long lSecond) {
  if (storeUnavailable(store)) return false;
  const std::string timeout = timeoutText(store.platform().clock->now(), lSecond);
  const bool isLong = value.size() >= kLongValueBytes;

  const int state = uniqueCheck(store, key, bGlobal, issession);
  if (state == 0) return false;

  // The row, the removal of old pieces and the new pieces go in one transaction, so a failed
  // write leaves the old value whole. The id is looked up again inside it, so a row that
  // another process inserted since uniqueCheck is updated rather than duplicated.
  bool inserting = state == 2;
  Lease lease = store.connect();
  const bool written =
      transactionWithRetry(store, lease, [&](Connection& connection, std::string& error) {
        const std::string domain = store.currentDomain();
        const std::string domainText = bGlobal ? std::string() : domain;
        Rows rows;
        int rc = connection.query(sql::selectId(key, bGlobal, domain, issession), rows);
        if (rc != SQLITE_OK) {
          error = connection.errorMessage();
          return rc;
        }
        const long long id =
            rows.empty() || rows.front().empty() ? 0 : toInteger(rows.front().front());
        inserting = id == 0;
        if (inserting) {
          if (!isLong)
            return step(connection, sql::insertShort(value, key, domainText, timeout, issession),
                        error);
          rc = step(connection, sql::insertLong(key, domainText, timeout, issession), error);
          return rc == SQLITE_OK
                     ? writePieces(connection, connection.lastInsertRowId(), value, error)
                     : rc;
        }
        rc = step(connection, sql::deletePieces(id), error);
        if (rc == SQLITE_OK && isLong) rc = writePieces(connection, id, value, error);
        if (rc != SQLITE_OK) return rc;
        return step(connection,
                    sql::update(store.flavour(), isLong ? std::string() : value, isLong ? 1 : 0,
                                timeout, key, bGlobal, domain, issession),
                    error);
      });
  if (!written) {
    store.report(inserting ? messages::kInsertFailed : messages::kUpdateFailed);
    return false;
  }
  return true;
}

std::string storeGetItem(CacheStore& store, int issession, const std::string& key, bool bGlobal) {
  if (storeUnavailable(store)) {
    store.report(messages::kNotFound);
    return std::string();
  }
  const int hasext = checkhasext(store, key, bGlobal, issession);
  if (hasext == 0) {
    Lease lease = store.connect();
    Rows rows;
    if (!lease.ok() || lease.connection().query(sql::selectValue(store.flavour(), key, bGlobal,
                                                                 store.currentDomain(), issession),
                                                rows) != SQLITE_OK) {
      return std::string();
    }
    if (rows.empty()) {
      store.report(messages::kNotFound);
      return std::string();
    }
    return rows.front().empty() ? std::string() : rows.front().front().value_or(std::string());
  }
  if (hasext == 1) {
    const long long id = getParent(store, key, bGlobal, issession);
    if (id == 0) {
      store.report(messages::kNotFound);
      return std::string();
    }
    return GetextItem(store, id, bGlobal);
  }
  store.report(messages::kNotFound);
  return std::string();
}

bool deleteWithPieces(CacheStore& store, long long id, const std::string& rowDelete) {
  Lease lease = store.connect();
  return transactionWithRetry(store, lease, [&](Connection& connection, std::string& error) {
    if (id != 0) {
      const int rc = step(connection, sql::deletePieces(id), error);
      if (rc != SQLITE_OK) return rc;
    }
    return step(connection, rowDelete, error);
  });
}

bool storeRemoveItem(CacheStore& store, const std::string& key, bool bGlobal, int issession) {
  if (storeUnavailable(store)) return false;
  const long long id = getParent(store, key, bGlobal, issession);
  return deleteWithPieces(store, id,
                          sql::removeItem(key, bGlobal, store.currentDomain(), issession));
}

bool storeContainsKey(CacheStore& store, const std::string& key, bool bGlobal, int issession) {
  return getParent(store, key, bGlobal, issession) != 0;
}

bool storeClear(CacheStore& store, bool bGlobal, int issession) {
  if (storeUnavailable(store)) return false;
  Rows ids;
  {
    Lease lease = store.connect();
    if (!lease.ok() ||
        lease.connection().query(sql::listIds(bGlobal, store.currentDomain(), issession), ids) !=
            SQLITE_OK) {
      return false;
    }
  }
  Lease lease = store.connect();
  return transactionWithRetry(store, lease, [&](Connection& connection, std::string& error) {
    for (const Row& row : ids) {
      const long long id = row.empty() ? 0 : toInteger(row.front());
      if (id == 0) continue;
      const int rc = step(connection, sql::deletePieces(id), error);
      if (rc != SQLITE_OK) return rc;
    }
    return step(connection, sql::clear(bGlobal, store.currentDomain(), issession), error);
  });
}

bool checkTimeout(CacheStore& store, const std::string& key, const std::string& domainText) {
  if (storeUnavailable(store)) return false;
  Lease lease = store.connect();
  if (!lease.ok()) return false;
  Rows rows;
  if (!retriedQuery(store, lease, sql::selectTimeout(key, domainText), rows)) return true;
  if (rows.empty()) {
    store.report(messages::kNotFound);
    return false;
  }
  const std::string timeout =
      rows.front().empty() ? std::string() : rows.front().front().value_or(std::string());
  if (isAlive(store.flavour(), nowText(store), timeout)) return true;
  store.report(messages::kExpired);
  return false;
}

}  // namespace ofc
