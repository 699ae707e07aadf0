/*
 * Examines a store in a fixed order and collects the results as findings. First SQLite's integrity
 * check runs, then the required tables and columns are checked, then three counted checks follow.
 * Each counted check runs its count query and, when the count is not "0", an examples query capped
 * at kExamples rows, formatted by its example function. A failure of the unreadable kind stops the
 * examination and sets unreadable. Any other failed query becomes an unsound finding carrying the
 * error message, and the examination goes on. storeDefects flattens the result into lines.
 */
#include "store_check.h"

#include <sqlite3.h>

#include <utility>

#include "display_text.h"
#include "store/retry.h"
#include "store/store_tables.h"
#include "store_rows.h"

namespace ofc {
namespace {

// Caps the examples both for integrity-check rows and through the LIMIT of each examples query.
constexpr int kExamples = 10;

// An item for a finding's examples: its domain, key and scope, printable.
std::string itemName(const Row& row, CodePages& codePages) {
  // The domain and key arrive hex-encoded from hexOf and are decoded with fromHex, so their exact
  // bytes survive the query. Column 2 is the scope name.
  return displayNarrowCell(fromHex(row.at(0)), codePages) + " " + displayCell(fromHex(row.at(1))) +
         " " + row.at(2).value_or("");
}

const char* plural(long long count, const char* one, const char* many) {
  return count == 1 ? one : many;
}

// One counted defect: how many, and which.
struct CountedCheck {
  const char* what;
  // The count query must return one row with one number. The examples query's columns must match
  // what the example function reads.
  std::string count;     // answers one number
  std::string examples;  // answers up to kExamples rows
  std::string (*example)(const Row& row, CodePages& codePages);
};

std::string orphanPieces(const Row& row, CodePages&) {
  const std::optional<std::string> parent = fromHex(row.at(0));
  // A parentid made only of digits and '-' prints bare, so "12" gives "parentid 12". Anything else
  // is quoted by displayCell, and NULL prints as null.
  const bool number =
      parent && !parent->empty() && parent->find_first_not_of("-0123456789") == std::string::npos;
  const long long pieces = toInteger(row.at(1));
  return "parentid " + (number ? *parent : displayCell(parent)) + ": " + std::to_string(pieces) +
         plural(pieces, " piece", " pieces");
}

std::string duplicateItem(const Row& row, CodePages& codePages) {
  // Column 3 is the count(*) that the examples query appends after the domain, key and scope.
  return itemName(row, codePages) + ": " + row.at(3).value_or("") + " rows";
}

std::vector<CountedCheck> countedChecks() {
  // NOT EXISTS rather than NOT IN: a NULL parentid must count as a piece without its row, and
  // must not hide every long row without pieces.
  const std::string orphaned =
      " from offline_cache_ext e where not exists (select 1 from offline_cache c where "
      "c.id=e.parentid)";
  // Rows marked hasext=1 that no offline_cache_ext row points back to.
  const std::string bare =
      " from offline_cache c where c.hasext=1 and not exists (select 1 from offline_cache_ext e "
      "where e.parentid=c.id)";
  // The count query wraps this in a subquery, so it counts the duplicated groups, not their rows.
  // Three keys each stored twice gives 3.
  const std::string twice =
      " from offline_cache c group by c.key, c.domain, c.issession having count(*) > 1";
  // Selects the columns in the order itemName and duplicateItem read them: domain, key, scope.
  const std::string item =
      "select " + hexOf("c.domain") + ", " + hexOf("c.key") + ", " + kScopeName;
  const std::string limit = " limit " + std::to_string(kExamples);
  return {
      {"pieces without their row", "select count(*)" + orphaned,
       "select " + hexOf("e.parentid") + ", count(*)" + orphaned +
           " group by e.parentid order by e.parentid" + limit,
       orphanPieces},
      {"long rows without pieces", "select count(*)" + bare, item + bare + itemOrder() + limit,
       itemName},
      {"items stored twice", "select count(*) from (select 1" + twice + ")",
       item + ", count(*)" + twice + " order by cast(c.domain as blob), " + kScopeOrder +
           ", cast(c.key as blob)" + limit,
       duplicateItem},
  };
}

// Adds a finding for a failed query; false when the file could not be read at all.
bool failedQuestion(StoreExamination& examination, const char* what, const ReadFailure& failure) {
  // An unreadable failure ends the examination. Any other failure is recorded as an unsound
  // finding and lets the caller continue.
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
  // Starts as false, so a return on a failed query leaves the tables reported as incomplete.
  complete = false;
  std::string missing;
  for (const StoreTable& table : kStoreTables) {
    Rows rows;
    const std::string sql = "select name from pragma_table_info('" + std::string(table.name) + "')";
    if (const auto failure = ask(connection, sql, rows)) {
      return failedQuestion(examination, "tables", *failure);
    }
    std::string lacking;
    for (const std::string& column : table.columns) {
      bool found = false;
      for (const Row& row : rows) found = found || row.at(0) == column;
      if (!found) lacking += (lacking.empty() ? "" : ", ") + column;
    }
    std::string problem;
    if (rows.empty()) {
      problem = std::string(table.name) + " missing";
    } else if (!lacking.empty()) {
      problem = std::string(table.name) + " lacks " + lacking;
    }
    // Builds a combined problem text, for example "offline_cache missing; offline_cache_ext lacks
    // parentid".
    if (!problem.empty()) missing += (missing.empty() ? "" : "; ") + problem;
  }
  complete = missing.empty();
  examination.findings.push_back({"tables", complete ? "ok" : missing, complete, {}});
  return true;
}

}  // namespace

// A store is sound only when it was readable and every finding is sound.
bool StoreExamination::sound() const {
  if (!unreadable.empty()) return false;
  for (const StoreFinding& finding : findings) {
    if (!finding.sound) return false;
  }
  return true;
}

StoreExamination examineStore(Connection& connection, CodePages& codePages) {
  StoreExamination examination;
  Rows rows;
  if (const auto failure = ask(connection, "pragma integrity_check", rows)) {
    // The low byte of the code is SQLite's primary result code. A file that is not a database is
    // reported as a damaged finding, not as unreadable. Either way nothing further can be asked.
    if ((failure->code & 0xFF) == SQLITE_NOTADB) {
      examination.findings.push_back(
          {"SQLite database", "no (" + failure->message + ")", false, {}});
    } else {
      failedQuestion(examination, "integrity check", *failure);
    }
    return examination;
  }
  StoreFinding integrity{"integrity check", "ok", true, {}};
  // A clean check returns exactly one row, "ok". Anything else counts as a problem row.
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

  // The tables result is written straight into tablesFound. The counted queries run only when the
  // file was readable and every table and column is there, because they name those columns.
  if (!checkTables(connection, examination, examination.tablesFound) || !examination.tablesFound) {
    return examination;
  }

  for (const CountedCheck& check : countedChecks()) {
    if (const auto failure = ask(connection, check.count, rows)) {
      if (!failedQuestion(examination, check.what, *failure)) return examination;
      continue;
    }
    // No row or a NULL count is taken as "0", which makes the finding sound.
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
  // Examines with the system's code pages and returns lines such as "integrity check: 3 problems",
  // with the unreadable reason first when there is one.
  const StoreExamination examination = examineStore(connection, systemCodePages());
  std::vector<std::string> defects;
  if (!examination.unreadable.empty()) defects.push_back("unreadable: " + examination.unreadable);
  for (const StoreFinding& finding : examination.findings) {
    if (!finding.sound) defects.push_back(finding.what + ": " + finding.answer);
  }
  return defects;
}

}  // namespace ofc
