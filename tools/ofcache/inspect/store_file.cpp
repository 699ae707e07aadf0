/*
 * Resolves the store folder (the one given, or the one userStoreFolder finds through folders),
 * checks that the folder exists and holds an ofcache.db that is no folder, and opens that file
 * read-only with kStoreBusyWaitMs. The first check that fails becomes the one line written on err,
 * prefixed with "ofcache: ".
 */
#include "store_file.h"

#include <filesystem>
#include <ostream>
#include <system_error>

#include "store/cache_store.h"

namespace ofc {
namespace {

// Why the file could not be opened, or nothing when it was.
std::optional<std::string> openOrSayWhy(const std::optional<std::string>& folder, Folders& folders,
                                        Connection& connection, std::string& path) {
  namespace fs = std::filesystem;
  // A folder given as the empty text counts as unknown, like one userStoreFolder cannot find.
  const std::string dir = folder ? *folder : userStoreFolder(folders);
  if (dir.empty()) {
    return "the user's application-data folder is unknown; name the store with --store DIR";
  }
  std::error_code ec;
  const fs::path file = fs::u8path(dir) / "ofcache.db";
  // path is set before any check, so the caller knows which file was meant even when opening
  // fails.
  path = file.u8string();
  if (!fs::is_directory(fs::u8path(dir), ec)) {
    return "no store folder " + dir;
  }
  // The error_code overload does not throw; a file that cannot be examined is reported as missing.
  const fs::file_status status = fs::status(file, ec);
  if (!fs::exists(status)) {
    return "no ofcache.db in " + dir;
  }
  if (fs::is_directory(status)) {
    return path + " is a folder, not a database file";
  }
  if (!connection.openReadOnly(path, kStoreBusyWaitMs)) {
    return "cannot open " + path + ": " + connection.errorMessage();
  }
  return std::nullopt;
}

}  // namespace

bool openStoreFile(const std::optional<std::string>& folder, Folders& folders,
                   Connection& connection, std::string& path, std::ostream& err) {
  const std::optional<std::string> why = openOrSayWhy(folder, folders, connection, path);
  if (why) err << "ofcache: " << *why << "\n";
  return !why;
}

}  // namespace ofc
