#include "store/item_keys.h"

#include <set>

#include "store/retry.h"
#include "store/statements.h"
#include "store/timeout_text.h"

namespace ofc {

std::optional<std::vector<std::string>> storeGetKeys(PageStore& store, bool bGlobal, Scope scope) {
  Lease lease = store.connect();
  if (!lease.ok()) {
    store.reportSqliteError(lease.openError());
    return std::nullopt;
  }
  Rows rows;
  if (retriedQuery(store, lease, sql::listKeys(bGlobal, store.currentDomain(), issession(scope)),
                   rows) != RetryOutcome::Done) {
    store.report(messages::kKeysLock);
    return std::nullopt;
  }
  const std::string now = formatStamp(store.platform().clock->now());
  std::vector<std::string> keys;
  // Two first writes that met may have left an item twice: its key is listed once, in its
  // first place.
  std::set<std::string> listed;
  for (const Row& row : rows) {
    if (row.size() < 2 || !row[0]) continue;
    if (scope == Scope::Local && !isAlive(store.flavour(), now, row[1].value_or(std::string())))
      continue;
    if (listed.insert(*row[0]).second) keys.push_back(*row[0]);
  }
  return keys;
}

}  // namespace ofc
