/*
 * Reads an SQLite offline-cache store by building SQL text and reading the result rows through
 * Connection. Every text column is selected through hex() and decoded with fromHex, so NUL bytes
 * survive the row reader and NULL stays nothing. examineStore asks its questions in a fixed order:
 * the integrity check, then checkTables, then each CountedCheck. It stops early when a result code
 * marks the file unreadable or the tables are incomplete. storedValue, readStamps,
 * readDomainTotals and readItems share the same decoding, and rowValue assembles long values for
 * them; failed queries come back as a ReadFailure.
 */
#include "store_check.h"

#include <sqlite3.h>

#include <utility>

#include "display_text.h"
#include "store/retry.h"
#include "store/sql_text.h"

namespace ofc {
namespace {

// Caps the examples of every finding: it bounds the listed integrity problems and is spliced into
// the LIMIT of each examples query.
constexpr int kExamples = 10;

// A column read as the hex digits of its bytes, so that a NUL byte does not end the text; NULL
// stays NULL.
std::string hexOf(const std::string& column) {
  return "case when " + column + " is null then null else hex(" + column + ") end";
}

// Only uppercase letters are accepted, matching what SQLite's hex() produces; any other character
// gives -1.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes two digits per byte, so "410042" becomes 'A', NUL, 'B'. An odd trailing digit is
// dropped, and decoding stops at the first bad pair, keeping the bytes decoded before it. An empty
// cell gives an empty string, not nothing.
std::optional<std::string> fromHex(const std::optional<std::string>& cell) {
  if (!cell) return std::nullopt;
  std::string bytes;
  bytes.reserve(cell->size() / 2);
  for (size_t i = 0; i + 1 < cell->size(); i += 2) {
    const int high = hexDigit((*cell)[i]);
    const int low = hexDigit((*cell)[i + 1]);
    if (high < 0 || low < 0) break;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

// The byte length of a row's value: its short value, or its pieces together.
constexpr const char* kValueBytes =
    "case when c.hasext=1 then (select coalesce(sum(length(cast(e.value as blob))),0) from "
    "offline_cache_ext e where e.parentid=c.id) else coalesce(length(cast(c.value as blob)),0) "
    "end";

// Any issession other than 1 or 0, NULL included, is labelled 'other'.
constexpr const char* kScopeName =
    "case when c.issession=1 then 'session' when c.issession=0 then 'local' else 'other' end";

// The sort of every listing: domain, session before local (before rows of neither scope), key,
// then the order of writing. Texts compare as their bytes, whatever their type.
constexpr const char* kScopeOrder = "case c.issession when 1 then 0 when 0 then 1 else 2 end";
// Begins with a space so it can follow a table name or a where clause directly. The duplicates
// check spells the same order without c.id, because a grouped row has no single id.
const std::string kItemOrder =
    std::string(" order by cast(c.domain as blob), ") + kScopeOrder + ", cast(c.key as blob), c.id";

// Returns nothing on SQLITE_OK; otherwise the code together with the connection's message, read
// right after the failed call.
std::optional<ReadFailure> ask(Connection& connection, const std::string& sql, Rows& rows) {
  const int rc = connection.query(sql, rows);
  if (rc == SQLITE_OK) return std::nullopt;
  return ReadFailure{rc, connection.errorMessage()};
}

// The value of one row: its short value (nothing for NULL), or (isLong) its pieces joined in the
// order they were written.
std::optional<ReadFailure> rowValue(Connection& connection, const std::string& id, bool isLong,
                                    const std::optional<std::string>& shortValue,
                                    std::optional<std::string>& value) {
  // A short row's value is passed through as it is, so a NULL short value stays nothing.
  if (!isLong) {
    value = shortValue;
    return std::nullopt;
  }
  // The pieces come from offline_cache_ext in rowid order, with id spliced into the SQL as read
  // from the id column.
  Rows pieces;
  if (auto failure = ask(connection,
                         "select " + hexOf("value") +
                             " from offline_cache_ext where parentid=" + id + " order by rowid",
                         pieces)) {
    return failure;
  }
  std::string joined;
  // A NULL piece adds nothing: pieces "ab", NULL and "c" join to "abc".
  for (const Row& piece : pieces) joined += fromHex(piece.at(0)).value_or(std::string());
  value = std::move(joined);
  return std::nullopt;
}

// An item for a finding's examples: its domain, key and scope, printable.
std::string itemName(const Row& row, CodePages& codePages) {
  return displayNarrowCell(fromHex(row.at(0)), codePages) + " " + displayCell(fromHex(row.at(1))) +
         " " + row.at(2).value_or("");
}

const char* plural(long long count, const char* one, const char* many) {
  return count == 1 ? one : many;
}

struct TableShape {
  const char* name;
  std::vector<std::string> columns;
};

// The tables and columns that the statements of the plug-ins use.
const TableShape kTables[] = {
    {"offline_cache", {"id", "key", "value", "domain", "timeout", "hasext", "issession"}},
    {"offline_cache_ext", {"parentid", "value"}},
    {"domain_stamp", {"domain", "timestamp"}},
};

// One counted defect: how many, and which.
struct CountedCheck {
  const char* what;
  std::string count;     // answers one number
  std::string examples;  // answers up to kExamples rows
  // Turns one row of the examples query into one printable line.
  std::string (*example)(const Row& row, CodePages& codePages);
};

// Column 0 is the hex of parentid, column 1 its piece count. A parentid made only of digits and
// minus signs prints as is ("parentid 17: 3 pieces"); anything else, NULL included, goes through
// displayCell.
std::string orphanPieces(const Row& row, CodePages&) {
  const std::optional<std::string> parent = fromHex(row.at(0));
  const bool number =
      parent && !parent->empty() && parent->find_first_not_of("-0123456789") == std::string::npos;
  const long long pieces = toInteger(row.at(1));
  return "parentid " + (number ? *parent : displayCell(parent)) + ": " + std::to_string(pieces) +
         plural(pieces, " piece", " pieces");
}

// Column 3 is the count(*) that the duplicates examples query adds after the item columns.
std::string duplicateItem(const Row& row, CodePages& codePages) {
  return itemName(row, codePages) + ": " + row.at(3).value_or("") + " rows";
}

// Each check's count and examples queries share one from/where tail, so both look at the same
// rows.
std::vector<CountedCheck> countedChecks() {
  // NOT EXISTS rather than NOT IN: a NULL parentid must count as a piece without its row, and
  // must not hide every long row without pieces.
  const std::string orphaned =
      " from offline_cache_ext e where not exists (select 1 from offline_cache c where "
      "c.id=e.parentid)";
  // Rows marked long (hasext=1) that have no piece pointing at their id.
  const std::string bare =
      " from offline_cache c where c.hasext=1 and not exists (select 1 from offline_cache_ext e "
      "where e.parentid=c.id)";
  // Groups by key, domain and scope. The count query wraps this grouped select, so it counts
  // duplicated items rather than rows.
  const std::string twice =
      " from offline_cache c group by c.key, c.domain, c.issession having count(*) > 1";
  // Lays out columns 0 to 2 in the order itemName reads them.
  const std::string item =
      "select " + hexOf("c.domain") + ", " + hexOf("c.key") + ", " + kScopeName;
  const std::string limit = " limit " + std::to_string(kExamples);
  return {
      {"pieces without their row", "select count(*)" + orphaned,
       "select " + hexOf("e.parentid") + ", count(*)" + orphaned +
           " group by e.parentid order by e.parentid" + limit,
       orphanPieces},
      {"long rows without pieces", "select count(*)" + bare, item + bare + kItemOrder + limit,
       itemName},
      {"items stored twice", "select count(*) from (select 1" + twice + ")",
       item + ", count(*)" + twice + " order by cast(c.domain as blob), " + kScopeOrder +
           ", cast(c.key as blob)" + limit,
       duplicateItem},
  };
}

// Adds a finding for a failed query; false when the file could not be read at all.
bool failedQuestion(StoreExamination& examination, const char* what, const ReadFailure& failure) {
  // An unreadable code stops the whole examination and records only the reason. Any other failure
  // becomes an unsound finding carrying SQLite's message, and the caller goes on.
  if (isUnreadableCode(failure.code)) {
    examination.unreadable = unreadableReason(failure);
    return false;
  }
  examination.findings.push_back({what, failure.message, false, {}});
  return true;
}

// The tables and columns the statements need. False when the file could not be read; complete
// tells whether everything is there.
bool checkTables(Connection& connection, StoreExamination& examination, bool& complete) {
  // Reset first so that a failed query leaves the tables counted as incomplete.
  complete = false;
  std::string missing;
  for (const TableShape& table : kTables) {
    Rows rows;
    const std::string sql = "select name from pragma_table_info('" + std::string(table.name) + "')";
    if (const auto failure = ask(connection, sql, rows)) {
      return failedQuestion(examination, "tables", *failure);
    }
    std::string lacking;
    for (const std::string& column : table.columns) {
      bool found = false;
      // A NULL column name never equals a wanted name, so it counts as absent.
      for (const Row& row : rows) found = found || row.at(0) == column;
      if (!found) lacking += (lacking.empty() ? "" : ", ") + column;
    }
    std::string problem;
    if (rows.empty()) {
      problem = std::string(table.name) + " missing";
    } else if (!lacking.empty()) {
      problem = std::string(table.name) + " lacks " + lacking;
    }
    if (!problem.empty()) missing += (missing.empty() ? "" : "; ") + problem;
  }
  complete = missing.empty();
  // Recorded either way; on success the answer is "ok".
  examination.findings.push_back({"tables", complete ? "ok" : missing, complete, {}});
  return true;
}

}  // namespace

// An unreadable file is never sound, even when every finding it did get is.
bool StoreExamination::sound() const {
  if (!unreadable.empty()) return false;
  for (const StoreFinding& finding : findings) {
    if (!finding.sound) return false;
  }
  return true;
}

bool isUnreadableCode(int code) {
  // The mask keeps the primary result code, so extended codes such as SQLITE_IOERR_READ fold into
  // their primary case.
  switch (code & 0xFF) {
    case SQLITE_PERM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
    case SQLITE_INTERRUPT:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_AUTH:
      return true;
    default:
      return false;
  }
}

std::string unreadableReason(const ReadFailure& failure) {
  // Masked the same way as isUnreadableCode, so extended codes get the same wording.
  switch (failure.code & 0xFF) {
    case SQLITE_READONLY:
      // The only write a reader attempts is the rollback of a hot journal.
      return "a journal of an interrupted write (ofcache.db-journal) waits to be rolled back; the "
             "plug-ins roll it back when they next open the store, a read-only look cannot";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return failure.message +
             " (another program, such as a browser writing, kept the lock for the whole wait; "
             "try again)";
    default:
      return failure.message;
  }
}

StoreExamination examineStore(Connection& connection, CodePages& codePages) {
  StoreExamination examination;
  Rows rows;
  // A file that is no database is recorded as a finding rather than as unreadable. Any failure of
  // this first question ends the examination.
  if (const auto failure = ask(connection, "pragma integrity_check", rows)) {
    if ((failure->code & 0xFF) == SQLITE_NOTADB) {
      examination.findings.push_back(
          {"SQLite database", "no (" + failure->message + ")", false, {}});
    } else {
      failedQuestion(examination, "integrity check", *failure);
    }
    return examination;
  }
  StoreFinding integrity{"integrity check", "ok", true, {}};
  // A healthy file answers exactly one row, "ok"; otherwise each row is one problem message. For
  // example, 3 rows give "3 problems" and 100 rows give "100 or more problems".
  if (rows.size() != 1 || rows.front().at(0) != std::string("ok")) {
    integrity.sound = false;
    // SQLite stops at 100 problems.
    integrity.answer = std::to_string(rows.size()) + (rows.size() >= 100 ? " or more" : "") +
                       plural(static_cast<long long>(rows.size()), " problem", " problems");
    for (size_t i = 0; i < rows.size() && i < kExamples; ++i) {
      integrity.examples.push_back(displayCell(rows[i].at(0)));
    }
  }
  examination.findings.push_back(std::move(integrity));

  // The counted checks read columns that checkTables has just confirmed, so they are skipped when
  // the file was unreadable or the tables are incomplete.
  if (!checkTables(connection, examination, examination.tablesFound) || !examination.tablesFound) {
    return examination;
  }

  for (const CountedCheck& check : countedChecks()) {
    if (const auto failure = ask(connection, check.count, rows)) {
      if (!failedQuestion(examination, check.what, *failure)) return examination;
      continue;
    }
    // The count is kept as text; no row or a NULL count reads as "0", and only "0" is sound.
    const std::string count = rows.empty() ? "0" : rows.front().at(0).value_or("0");
    StoreFinding finding{check.what, count, count == "0", {}};
    if (!finding.sound) {
      if (const auto failure = ask(connection, check.examples, rows)) {
        if (!failedQuestion(examination, check.what, *failure)) return examination;
      }
      for (const Row& row : rows) finding.examples.push_back(check.example(row, codePages));
    }
    examination.findings.push_back(std::move(finding));
  }
  return examination;
}

std::vector<std::string> storeDefects(Connection& connection) {
  // Uses the system's code pages for the domains in examples. The unreadable reason comes first,
  // followed by each unsound finding in the order it was asked.
  const StoreExamination examination = examineStore(connection, systemCodePages());
  std::vector<std::string> defects;
  if (!examination.unreadable.empty()) defects.push_back("unreadable: " + examination.unreadable);
  for (const StoreFinding& finding : examination.findings) {
    if (!finding.sound) defects.push_back(finding.what + ": " + finding.answer);
  }
  return defects;
}

std::optional<std::string> storedValue(Connection& connection, const std::string& key,
                                       const std::string& domain, Scope scope) {
  Rows rows;
  // A failed query and a missing item both give nothing. When several rows match, the first one
  // returned is used.
  if (ask(connection,
          "select id, hasext=1, " + hexOf("value") + " from offline_cache where key='" +
              sqlQuote(key) + "' and domain='" + sqlQuote(domain) +
              "' and issession=" + std::to_string(issession(scope)),
          rows) ||
      rows.empty()) {
    return std::nullopt;
  }
  const Row& row = rows.front();
  std::optional<std::string> value;
  // Column 1 is SQLite's evaluation of hasext=1, so only "1" marks a long row.
  if (rowValue(connection, row.at(0).value_or("0"), row.at(1) == std::string("1"),
               fromHex(row.at(2)), value)) {
    return std::nullopt;
  }
  // A stored row whose short value is NULL reads as an empty string, which keeps it distinct from
  // an absent item.
  return value.value_or(std::string());
}

std::optional<ReadFailure> readStamps(Connection& connection, std::vector<StampRow>& stamps) {
  stamps.clear();
  Rows rows;
  // Sorted bytewise by domain and then by timestamp; both columns are decoded from hex.
  if (auto failure =
          ask(connection,
              "select " + hexOf("domain") + ", " + hexOf("timestamp") +
                  " from domain_stamp order by cast(domain as blob), cast(timestamp as blob)",
              rows)) {
    return failure;
  }
  for (const Row& row : rows) stamps.push_back({fromHex(row.at(0)), fromHex(row.at(1))});
  return std::nullopt;
}

std::optional<ReadFailure> readDomainTotals(Connection& connection,
                                            std::vector<DomainTotals>& totals) {
  totals.clear();
  Rows rows;
  // Counts come from summing boolean expressions per domain, and coalesce turns a scope with no
  // rows into 0 bytes. coalesce(issession in (0,1),0) makes NULL count as other, so issession
  // values 1, 1, 0, NULL and 5 give 2 session, 1 local and 2 other.
  if (auto failure =
          ask(connection,
              "select " + hexOf("domain") +
                  ", sum(issession=1), coalesce(sum(case when issession=1 then bytes end),0), "
                  "sum(issession=0), coalesce(sum(case when issession=0 then bytes end),0), "
                  "sum(not coalesce(issession in (0,1),0)) from (select c.domain, c.issession, " +
                  kValueBytes +
                  " as bytes from offline_cache c) group by domain order by cast(domain as blob)",
              rows)) {
    return failure;
  }
  for (const Row& row : rows) {
    totals.push_back({fromHex(row.at(0)), toInteger(row.at(1)), toInteger(row.at(2)),
                      toInteger(row.at(3)), toInteger(row.at(4)), toInteger(row.at(5))});
  }
  return std::nullopt;
}

std::optional<ReadFailure> readItems(Connection& connection,
                                     const std::vector<std::string>& domains, bool withValues,
                                     std::vector<StoredItem>& items) {
  items.clear();
  std::string where;
  // Builds " where c.domain in ('a','b')" with each domain passed through sqlQuote. With no
  // domains there is no filter at all.
  for (const std::string& domain : domains) {
    where += (where.empty() ? " where c.domain in ('" : ",'") + sqlQuote(domain) + "'";
  }
  if (!where.empty()) where += ")";
  // One read transaction: the rows and their pieces are seen as of one moment.
  if (withValues) {
    // A transaction is opened only when values are read, because only then does each long row need
    // a second query.
    const int rc = connection.exec("begin");
    if (rc != SQLITE_OK) return ReadFailure{rc, connection.errorMessage()};
  }
  Rows rows;
  std::optional<ReadFailure> failure = ask(
      connection,
      "select c.id, " + hexOf("c.domain") + ", " + hexOf("c.key") + ", " + kScopeName + ", " +
          kValueBytes + ", " + hexOf("c.timeout") + ", c.hasext=1, " +
          (withValues ? hexOf("c.value") : "null") + " from offline_cache c" + where + kItemOrder,
      rows);
  // The loop stops at the first failed piece read.
  for (size_t i = 0; !failure && i < rows.size(); ++i) {
    const Row& row = rows[i];
    StoredItem item{fromHex(row.at(1)),   fromHex(row.at(2)), row.at(3).value_or(""),
                    toInteger(row.at(4)), fromHex(row.at(5)), std::nullopt};
    if (withValues) {
      failure = rowValue(connection, row.at(0).value_or("0"), row.at(6) == std::string("1"),
                         fromHex(row.at(7)), item.value);
    }
    items.push_back(std::move(item));
  }
  // Rolls back after a failure and commits otherwise, so the read transaction always ends here.
  if (withValues) connection.exec(failure ? "rollback" : "commit");
  // On failure no partial list is returned.
  if (failure) items.clear();
  return failure;
}

}  // namespace ofc
