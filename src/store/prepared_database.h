// The prepared ofcache.db: the schema the store expects, written into a new database file.
#pragma once

#include <string>

namespace ofc {

// The schema text (db/schema.sql, built in).
extern const char kSchemaText[];

// Creates the database at `path` (UTF-8; the file should not exist yet) and writes the schema
// into it. False with SQLite's message in error when the file cannot be opened or the schema
// not written; a file left behind then is the caller's to remove.
bool writePreparedDatabase(const std::string& path, std::string& error);

}  // namespace ofc
