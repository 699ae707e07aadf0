// The tables and columns of ofcache.db that the plug-ins' statements use: what a store must have
// to be usable, whatever else it holds and however its schema is spelled. Read by check and by
// the setup program's judgement of an installed store. Header only, so that the setup program
// links nothing of the store.
#pragma once

#include <string>
#include <vector>

namespace ofc {

struct StoreTable {
  const char* name;
  std::vector<std::string> columns;
};

inline const StoreTable kStoreTables[] = {
    {"offline_cache", {"id", "key", "value", "domain", "timeout", "hasext", "issession"}},
    {"offline_cache_ext", {"parentid", "value"}},
    {"domain_stamp", {"domain", "timestamp"}},
};

}  // namespace ofc
