// The ofcache.db that `ofcache check` and `ofcache list` look at: in the folder given, or in the
// plug-ins' own store folder (the user's application-data folder, found as the store finds it),
// opened read-only so that a look never changes the file, and waiting a while for a browser
// that holds the lock.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "platform/folders.h"
#include "store/connection.h"

namespace ofc {

// How long each statement waits for a writer's lock: the budget a control's write has.
constexpr int kStoreBusyWaitMs = 3000;

// Opens the file into connection and names it in path. False, with a line saying why on err,
// when the folder or the file is missing or cannot be opened.
bool openStoreFile(const std::optional<std::string>& folder, Folders& folders,
                   Connection& connection, std::string& path, std::ostream& err);

}  // namespace ofc
