/*
 * Reads an ofcache.db's offline_cache, offline_cache_ext and domain_stamp tables through `ask`,
 * asking SQLite for every text column as hex so that values holding NUL bytes survive, and turning
 * the cells back into bytes with fromHex. A row with hasext=1 keeps its value in pieces in
 * offline_cache_ext under parentid=id; rowValue joins those pieces in rowid order, while
 * kValueBytes sums their lengths in SQL for the totals and the listings. Each reader clears its
 * output first and returns the ReadFailure of the first query that fails, leaving the output empty
 * or partial as noted.
 */
#include "store_contents.h"

#include <sqlite3.h>

#include <utility>

#include "store/retry.h"
#include "store/sql_text.h"
#include "store_rows.h"

namespace ofc {
namespace {

// The byte length of a row's value: its short value, or its pieces together.
constexpr const char* kValueBytes =
    "case when c.hasext=1 then (select coalesce(sum(length(cast(e.value as blob))),0) from "
    "offline_cache_ext e where e.parentid=c.id) else coalesce(length(cast(c.value as blob)),0) "
    "end";

// The form of a value whose storage class is `type`: only this version writes blobs.
ValueForm formOf(const std::optional<std::string>& type) {
  // typeof() gives "null", "integer", "real", "text" or "blob"; every answer but "blob", including
  // an absent type, comes out as CodePage.
  return type == std::string("blob") ? ValueForm::Unicode : ValueForm::CodePage;
}

// The value of one row: its short value in the form its type says (nothing for NULL), or
// (isLong) its pieces joined in the order they were written, in the form of the first.
std::optional<ReadFailure> rowValue(Connection& connection, const std::string& id, bool isLong,
                                    const std::optional<std::string>& shortValue,
                                    const std::optional<std::string>& shortType,
                                    std::optional<ItemValue>& value) {
  // A short row with a NULL value leaves value empty; the caller decides what that means.
  if (!isLong) {
    value.reset();
    if (shortValue) value = ItemValue(*shortValue, formOf(shortType));
    return std::nullopt;
  }
  // The parent id is spliced into the SQL as the text the id column was read as, and the pieces
  // come back as hex with their storage class.
  Rows pieces;
  if (auto failure =
          ask(connection,
              "select " + hexOf("value") +
                  ", typeof(value) from offline_cache_ext where parentid=" + id + " order by rowid",
              pieces)) {
    return failure;
  }
  std::string joined;
  // A piece whose value is NULL adds no bytes; the others are appended in rowid order.
  for (const Row& piece : pieces) joined += fromHex(piece.at(0)).value_or(std::string());
  // The form is taken from the first piece alone; a long row whose pieces are all gone reads as an
  // empty CodePage value rather than as nothing.
  value = ItemValue(std::move(joined),
                    pieces.empty() ? ValueForm::CodePage : formOf(pieces.front().at(1)));
  return std::nullopt;
}

}  // namespace

std::optional<ItemValue> storedValue(Connection& connection, const std::string& key,
                                     const std::string& domain, Scope scope) {
  Rows rows;
  // A failed query and a missing row both give nothing; when the key is stored twice only the
  // first row returned is used. domain='' matches rows whose domain is the empty text, not rows
  // whose domain is NULL.
  if (ask(connection,
          "select id, hasext=1, " + hexOf("value") +
              ", typeof(value) from offline_cache where key='" + sqlQuote(key) + "' and domain='" +
              sqlQuote(domain) + "' and issession=" + std::to_string(issession(scope)),
          rows) ||
      rows.empty()) {
    return std::nullopt;
  }
  const Row& row = rows.front();
  std::optional<ItemValue> value;
  // hasext=1 comes back as "1" or "0", so only "1" sends the read to the pieces.
  if (rowValue(connection, row.at(0).value_or("0"), row.at(1) == std::string("1"),
               fromHex(row.at(2)), row.at(3), value)) {
    return std::nullopt;
  }
  // A row that is there but whose short value is NULL gives an empty ItemValue, so "stored" and
  // "not stored" stay apart.
  return value.value_or(ItemValue());
}

// Casting to blob compares the bytes whatever each cell's type is; NULL domains sort first.
std::optional<ReadFailure> readStamps(Connection& connection, std::vector<StampRow>& stamps) {
  stamps.clear();
  Rows rows;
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

// issession=1 is 1, 0 or NULL per row, so sum counts the matches; bytes outside a scope are NULL
// and coalesce to 0. Example: rows with issession 1, 1, 0, NULL and bytes 10, 20, 5, 7 give 2 and
// 30 session, 1 and 5 local, and 1 other, since NULL in (0,1) is NULL, coalesces to 0 and `not`
// makes it 1.
std::optional<ReadFailure> readDomainTotals(Connection& connection,
                                            std::vector<DomainTotals>& totals) {
  totals.clear();
  Rows rows;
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

// The filter is built as " where c.domain in ('a','b')" from the quoted texts; an empty list means
// no filter, and a NULL domain is never matched by in().
std::optional<ReadFailure> readItems(Connection& connection,
                                     const std::vector<std::string>& domains, bool withValues,
                                     std::vector<StoredItem>& items) {
  items.clear();
  std::string where;
  for (const std::string& domain : domains) {
    where += (where.empty() ? " where c.domain in ('" : ",'") + sqlQuote(domain) + "'";
  }
  if (!where.empty()) where += ")";
  // One read transaction: the rows and their pieces are seen as of one moment.
  if (withValues) {
    // A begin that fails returns at once, before any row is read.
    const int rc = connection.exec("begin");
    if (rc != SQLITE_OK) return ReadFailure{rc, connection.errorMessage()};
  }
  Rows rows;
  std::optional<ReadFailure> failure =
      ask(connection,
          "select c.id, " + hexOf("c.domain") + ", " + hexOf("c.key") + ", " + kScopeName + ", " +
              kValueBytes + ", " + hexOf("c.timeout") + ", c.hasext=1, " +
              (withValues ? hexOf("c.value") : "null") + ", typeof(c.value) from offline_cache c" +
              where + itemOrder(),
          rows);
  // Stops at the first piece read that fails; the item being read is still pushed and then dropped
  // with the rest.
  for (size_t i = 0; !failure && i < rows.size(); ++i) {
    const Row& row = rows[i];
    // Without values the value column is selected as null, so item.value stays empty.
    StoredItem item{fromHex(row.at(1)),   fromHex(row.at(2)), row.at(3).value_or(""),
                    toInteger(row.at(4)), fromHex(row.at(5)), std::nullopt};
    if (withValues) {
      failure = rowValue(connection, row.at(0).value_or("0"), row.at(6) == std::string("1"),
                         fromHex(row.at(7)), row.at(8), item.value);
    }
    items.push_back(std::move(item));
  }
  // The transaction only reads, so rollback and commit both just end it; their result is not
  // checked.
  if (withValues) connection.exec(failure ? "rollback" : "commit");
  if (failure) items.clear();
  return failure;
}

}  // namespace ofc
