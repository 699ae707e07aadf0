// Puts the shipped ofcache.db in place of the installed one without losing the old file: the old
// store becomes "ofcache.db.bak" (one generation) and takes its journal along as
// "ofcache.db.bak-journal", so that SQLite can still recover it there, and no journal of the old
// file stays beside the new one (SQLite would roll its foreign pages into the new store).
// All or nothing: when any step fails (a browser holds the store open), the installed store and
// its journal stay exactly as they were.
#pragma once

#include <string>

namespace setup {

// True when `shipped` is now at `installed`.
bool replaceStore(const std::wstring& shipped, const std::wstring& installed);

}  // namespace setup
