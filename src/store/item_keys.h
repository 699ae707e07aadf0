// The keys of a page's items: those of one scope under the current domain or, with bGlobal, in
// the no-domain space, in the order the items were first stored (a rewrite keeps an item's
// place). Local items whose lifetime has ended are left out, by the flavour's expiry rule, as
// getLocalItem no longer sees them. Call on the page thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "store/item_ref.h"
#include "store/page_store.h"

namespace ofc {

// The keys (UTF-8), each once; nothing when the store is not open or its lock outlasted the
// budget, which is reported.
std::optional<std::vector<std::string>> storeGetKeys(PageStore& store, bool bGlobal, Scope scope);

}  // namespace ofc
