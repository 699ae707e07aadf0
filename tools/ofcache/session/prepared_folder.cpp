/*
 * Creates the folder and writes a new prepared ofcache.db there. It refuses to overwrite an
 * existing file and removes a partial file when the write fails.
 */
#include "prepared_folder.h"

#include <filesystem>
#include <system_error>

#include "store/prepared_database.h"

namespace ofc {

bool prepareDatabase(const std::string& folder, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path dir = fs::u8path(folder);
  fs::create_directories(dir, ec);
  if (ec) {
    error = "cannot create " + folder + ": " + ec.message();
    return false;
  }
  const fs::path file = dir / "ofcache.db";
  // An error from exists leaves ec set and returns false, so the write is still tried.
  if (fs::exists(file, ec)) {
    error = file.u8string() + " already exists";
    return false;
  }
  if (writePreparedDatabase(file.u8string(), error)) return true;
  // Any error from remove goes into ec and is ignored, so error keeps the writer's message.
  fs::remove(file, ec);
  return false;
}

}  // namespace ofc
