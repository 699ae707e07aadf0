// Puts the shipped ofcache.db in place of a damaged installed one without losing the old file:
// the old store is set aside as "ofcache.db.bak", or, when an earlier set-aside copy holds that
// name, "ofcache.db.bak.2", ".3" and so on, so that no set-aside copy ever replaces another. Its
// journal goes along under the new name ("ofcache.db.bak.2-journal"), where SQLite can still
// recover it, and no journal of the old file stays beside the new one (SQLite would roll its
// foreign pages into the new store). All or nothing: when any step fails (a browser holds the
// store open), the installed store and its journal stay exactly as they were.
#pragma once

#include <string>

namespace setup {

// True when `shipped` is now at `installed`; setAside then holds the path the old store went to,
// or stays empty when there was none.
bool replaceStore(const std::wstring& shipped, const std::wstring& installed,
                  std::wstring& setAside);

}  // namespace setup
