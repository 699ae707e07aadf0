// What an ofcache.db holds, read from outside for the helpdesk commands and the stress tool's
// checks: the stamps, the items of each domain and their bytes, the items themselves, and one
// item's value read back whole. Every text comes back as the bytes stored, a value with the form
// its storage class says (store/item_value.h); NULL as nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/connection.h"
#include "store/item_ref.h"
#include "store/item_value.h"
#include "store_rows.h"

namespace ofc {

// The item's value (its pieces joined) in the form it is stored in; nothing when it is not
// stored. domain is the item's domain text (empty for the no-domain space).
std::optional<ItemValue> storedValue(Connection& connection, const std::string& key,
                                     const std::string& domain, Scope scope);

struct StampRow {
  std::optional<std::string> domain;
  std::optional<std::string> timestamp;
};

// The rows of domain_stamp, sorted by domain.
std::optional<ReadFailure> readStamps(Connection& connection, std::vector<StampRow>& stamps);

// The items of one domain text (NULL: the rows without one) by scope, with the bytes of their
// values. Rows whose issession is neither 1 nor 0 count as otherItems.
struct DomainTotals {
  std::optional<std::string> domain;
  long long sessionItems = 0;
  long long sessionBytes = 0;
  long long localItems = 0;
  long long localBytes = 0;
  long long otherItems = 0;
};

// One total per domain text, sorted by domain (bytewise; the no-domain space first).
std::optional<ReadFailure> readDomainTotals(Connection& connection,
                                            std::vector<DomainTotals>& totals);

// "session", "local", or "other" for a row whose issession is neither.
struct StoredItem {
  std::optional<std::string> domain;
  std::optional<std::string> key;
  std::string scope;
  long long bytes = 0;                 // of the value: the short value, or the pieces joined
  std::optional<std::string> timeout;  // the timeout column as stored
  std::optional<ItemValue> value;      // read only when asked for; nothing for NULL
};

// The items, sorted by domain, scope (session before local) and key, bytewise, rows stored twice
// in the order they were written. With domains, only the items whose domain is one of these texts
// ("" the no-domain space). withValues: their values too, long ones joined from their pieces, all
// in one read transaction so that no value is seen half rewritten.
std::optional<ReadFailure> readItems(Connection& connection,
                                     const std::vector<std::string>& domains, bool withValues,
                                     std::vector<StoredItem>& items);

}  // namespace ofc
