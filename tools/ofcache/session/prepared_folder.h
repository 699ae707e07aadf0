// `ofcache init DIR`: a folder holding a new prepared ofcache.db, as the setup program ships it.
// The folder work is the host's; the store writes the database itself.
#pragma once

#include <string>

namespace ofc {

// Creates `folder` (UTF-8) when missing and writes a new ofcache.db there; a file that could not
// be written whole is removed again. False with a message in error when the folder cannot be
// made or the file already exists or cannot be written.
bool prepareDatabase(const std::string& folder, std::string& error);

}  // namespace ofc
