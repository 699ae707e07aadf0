// The prepared ofcache.db: the schema the store expects, written into a new file.
#pragma once

#include <string>

namespace ofc {

// The schema text (db/schema.sql, built in).
extern const char kSchemaText[];

// Creates `folder` when missing and writes a new ofcache.db there. False with a message in
// error when the folder cannot be made or the file already exists or cannot be written.
bool prepareDatabase(const std::string& folder, std::string& error);

}  // namespace ofc
