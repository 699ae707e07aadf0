// The item operations behind the script's item methods: write, read, remove, test and clear
// session items (issession 1) and local items (issession 0), under the page's domain or, with
// bGlobal, in the no-domain space. Keys are UTF-8; values are narrow text in the system code
// page, or, for text the code page cannot hold, WTF-8 kept as blobs (item_value.h). Values of
// 256 bytes or more (of either form) are kept in 4096-byte pieces in offline_cache_ext.
//
// Failures return the operation's failure value and are reported through the store (the
// last-error text, and a message box in the NPAPI flavour). Call on the page thread.
#pragma once

#include <string>

#include "store/item_ref.h"
#include "store/item_value.h"
#include "store/page_store.h"
#include "store/retry.h"

namespace ofc {

constexpr size_t kLongValueBytes = 256;  // the first length kept in pieces
constexpr size_t kPieceBytes = 4096;

// True when the item was written. A write replaces value, hasext and timeout and keeps the id;
// the row and its pieces are written together or not at all.
bool storeSetItem(PageStore& store, const ItemRef& item, const ItemValue& value, long long lSecond);
// The value in the form it is stored in; empty text when the item is missing or the lock outlasted
// the budget. Its steps run in one read transaction, so a value rewritten meanwhile reads as the
// old or the new one, whole.
ItemValue storeGetItem(PageStore& store, const ItemRef& item);
// True when the delete ran, also when no row matched.
bool storeRemoveItem(PageStore& store, const ItemRef& item);
bool storeContainsKey(PageStore& store, const ItemRef& item);
bool storeClear(PageStore& store, bool bGlobal, Scope scope);
// False when the local item is missing or expired; true when alive, and also when the lookup ran
// out of retries. It takes the domain as text because the sweeps name the domain they sweep.
bool checkTimeout(PageStore& store, const std::string& key, const std::string& domainText);
// The same check on a connection the caller holds (a sweep checks many items on one).
bool checkTimeout(PageStore& store, Lease& lease, const std::string& key,
                  const std::string& domainText);

// Inner operations.
RowState uniqueCheck(PageStore& store, const ItemRef& item);
// The item's id, or 0 when not found or the query failed.
long long getParent(PageStore& store, const ItemRef& item);
// Runs rowDelete together with the deletion of the pieces of item id (none when id is 0), in one
// transaction retried as a whole, on the caller's connection: a row never loses its pieces
// without going itself.
bool deleteWithPieces(PageStore& store, Lease& lease, long long id, const std::string& rowDelete);

}  // namespace ofc
