/*
 * Creates a database file and writes the built-in schema into it.
 */
#include "store/prepared_database.h"

#include <sqlite3.h>

#include "store/connection.h"

namespace ofc {

bool writePreparedDatabase(const std::string& path, std::string& error) {
  Connection connection;
  // When open fails, exec is skipped.
  if (connection.open(path) && connection.exec(kSchemaText) == SQLITE_OK) return true;
  error = connection.errorMessage();
  return false;
}

}  // namespace ofc
