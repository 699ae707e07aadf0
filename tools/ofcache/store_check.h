// Looks at an ofcache.db from outside, as the stress and crash commands check it afterwards:
// SQLite's integrity check, pieces without their row, long rows without pieces, items stored
// twice, and one item's value read back whole.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/connection.h"
#include "store/item_ref.h"

namespace ofc {

// What is wrong with the file's shape, one line each; empty when nothing is.
std::vector<std::string> storeDefects(Connection& connection);

// The item's value (its pieces joined); nothing when it is not stored. domain is the item's
// domain text (empty for the no-domain space).
std::optional<std::string> storedValue(Connection& connection, const std::string& key,
                                       const std::string& domain, Scope scope);

}  // namespace ofc
