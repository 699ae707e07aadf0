// Examines an ofcache.db from outside, as the stress and crash commands check it afterwards and
// as `ofcache check` reports on a user's store: SQLite's integrity check, the tables and columns
// the statements use, pieces without their row, long rows without pieces, items stored twice.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/code_pages.h"
#include "store/connection.h"

namespace ofc {

// One question asked of the file, and its answer.
struct StoreFinding {
  std::string what;    // "integrity check", "pieces without their row", ...
  std::string answer;  // "ok", a count, or what went wrong
  bool sound = true;   // false: a defect
  // Which rows or items are affected, printable, at most a few.
  std::vector<std::string> examples;
};

struct StoreExamination {
  std::vector<StoreFinding> findings;
  // Why the file could not be read to the end (still locked after the wait, no permission, a
  // journal waiting to be rolled back): the findings are then incomplete and give no verdict.
  // Empty when it was read.
  std::string unreadable;
  // The tables and columns the statements use are all there, so the contents can be read.
  bool tablesFound = false;
  bool sound() const;
};

// Asks every question in turn; the questions after a file that is no database, or one without
// the tables, are not asked. Domains in the examples are read in codePages' ANSI code page.
StoreExamination examineStore(Connection& connection, CodePages& codePages);

// What is wrong with the file, one line each ("what: answer"); empty when nothing is. A file that
// could not be read counts as wrong.
std::vector<std::string> storeDefects(Connection& connection);

}  // namespace ofc
