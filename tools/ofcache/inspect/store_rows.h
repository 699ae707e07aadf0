// Reading an ofcache.db from outside, for the store check and the listings: columns read as the
// bytes stored (NUL bytes included, NULL as nothing) and failed reads told apart from damage.
#pragma once

#include <optional>
#include <string>

#include "store/connection.h"

namespace ofc {

// A failed read: SQLite's result code and message.
struct ReadFailure {
  int code = 0;
  std::string message;
};

// Whether a failed query's SQLite result code means the file could not be read (rather than
// that it is damaged).
bool isUnreadableCode(int code);

// Why the file could not be read, in words: SQLite's message, or what a refused write of a
// read-only connection means.
std::string unreadableReason(const ReadFailure& failure);

// A column read as the hex digits of its bytes, so that a NUL byte does not end the text; NULL
// stays NULL. fromHex turns such a cell back into the bytes.
std::string hexOf(const std::string& column);
std::optional<std::string> fromHex(const std::optional<std::string>& cell);

// SQL of the offline_cache row c: its scope's name ("session", "local", "other" for neither);
// the order of every listing (domain, session before local before neither, key, then the order
// of writing; texts compared as their bytes, whatever their type).
extern const char* const kScopeName;
extern const char* const kScopeOrder;
std::string itemOrder();

// Runs a query; its failure, or nothing. A journal that looks left by an interrupted write is
// looked at again for the writer's budget: a committing writer's journal can look so for a moment.
std::optional<ReadFailure> ask(Connection& connection, const std::string& sql, Rows& rows);

}  // namespace ofc
