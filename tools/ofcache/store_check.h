// Looks at an ofcache.db from outside, as the stress and crash commands check it afterwards and
// as the helpdesk commands report on a user's store: SQLite's integrity check, the tables and
// columns the statements use, pieces without their row, long rows without pieces, items stored
// twice; the stamps, the items of each domain and their bytes, and item values read back whole.
// Every text comes back as the bytes stored (NUL bytes included); NULL as nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/code_pages.h"
#include "store/connection.h"
#include "store/item_ref.h"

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

// The item's value (its pieces joined); nothing when it is not stored. domain is the item's
// domain text (empty for the no-domain space).
std::optional<std::string> storedValue(Connection& connection, const std::string& key,
                                       const std::string& domain, Scope scope);

// Whether a failed query's SQLite result code means the file could not be read (rather than
// that it is damaged).
bool isUnreadableCode(int code);

// A failed read: SQLite's result code and message.
struct ReadFailure {
  int code = 0;
  std::string message;
};

// Why the file could not be read, in words: SQLite's message, or what a refused write of a
// read-only connection means.
std::string unreadableReason(const ReadFailure& failure);

struct StampRow {
  std::optional<std::string> domain;
  std::optional<std::string> timestamp;
};

// The rows of domain_stamp, sorted by domain.
std::optional<ReadFailure> readStamps(Connection& connection, std::vector<StampRow>& stamps);

// The items of one domain text (NULL: the rows without one) by scope, with the bytes of their
// values. Rows whose issession is neither 1 nor 0 count as otherItems.
struct DomainTotals {
  std::optional<std::string> domain;
  long long sessionItems = 0;
  long long sessionBytes = 0;
  long long localItems = 0;
  long long localBytes = 0;
  long long otherItems = 0;
};

// One total per domain text, sorted by domain (bytewise; the no-domain space first).
std::optional<ReadFailure> readDomainTotals(Connection& connection,
                                            std::vector<DomainTotals>& totals);

// "session", "local", or "other" for a row whose issession is neither.
struct StoredItem {
  std::optional<std::string> domain;
  std::optional<std::string> key;
  std::string scope;
  long long bytes = 0;                 // of the value: the short value, or the pieces joined
  std::optional<std::string> timeout;  // the timeout column as stored
  std::optional<std::string> value;    // read only when asked for; nothing for NULL
};

// The items, sorted by domain, scope (session before local) and key, bytewise, rows stored twice
// in the order they were written. With domains, only the items whose domain is one of these texts
// ("" the no-domain space). withValues: their values too, long ones joined from their pieces, all
// in one read transaction so that no value is seen half rewritten.
std::optional<ReadFailure> readItems(Connection& connection,
                                     const std::vector<std::string>& domains, bool withValues,
                                     std::vector<StoredItem>& items);

}  // namespace ofc
