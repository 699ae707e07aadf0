/*
 * Finds the store folder, which is either the one passed in or the user's default, and opens its
 * ofcache.db read-only. Each missing or wrong piece gets its own error message.
 */
#include "store_file.h"

#include <filesystem>
#include <system_error>

#include "store/cache_store.h"

namespace ofc {

bool openStoreFile(const std::optional<std::string>& folder, Folders& folders,
                   Connection& connection, std::string& path, std::string& error) {
  namespace fs = std::filesystem;
  const std::string dir = folder ? *folder : userStoreFolder(folders);
  if (dir.empty()) {
    error = "the user's application-data folder is unknown; name the store with --store DIR";
    return false;
  }
  std::error_code ec;
  const fs::path file = fs::u8path(dir) / "ofcache.db";
  // path is filled in before any check, so the caller has it even when a later step fails.
  path = file.u8string();
  if (!fs::is_directory(fs::u8path(dir), ec)) {
    error = "no store folder " + dir;
    return false;
  }
  // This overload of status takes an error_code and so does not throw; a lookup that fails counts
  // as missing.
  const fs::file_status status = fs::status(file, ec);
  if (!fs::exists(status)) {
    error = "no ofcache.db in " + dir;
    return false;
  }
  if (fs::is_directory(status)) {
    error = path + " is a folder, not a database file";
    return false;
  }
  if (!connection.openReadOnly(path, kStoreBusyWaitMs)) {
    error = "cannot open " + path + ": " + connection.errorMessage();
    return false;
  }
  return true;
}

}  // namespace ofc
