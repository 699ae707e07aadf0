#include "store_check.h"

#include <sqlite3.h>

namespace ofc {
namespace {

// Text between single quotes, as the store writes it.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// The single number a query answers, or the query's error as text.
std::string countOf(Connection& connection, const std::string& sql) {
  Rows rows;
  if (connection.query(sql, rows) != SQLITE_OK) return "error: " + connection.errorMessage();
  return rows.empty() || rows.front().empty() ? "none" : rows.front().front().value_or("NULL");
}

}  // namespace

std::vector<std::string> storeDefects(Connection& connection) {
  std::vector<std::string> defects;
  const std::string integrity = countOf(connection, "pragma integrity_check");
  if (integrity != "ok") defects.push_back("integrity_check: " + integrity);
  const struct {
    const char* what;
    const char* sql;
  } counts[] = {
      {"pieces without their row",
       "select count(*) from offline_cache_ext where parentid not in (select id from "
       "offline_cache)"},
      {"long rows without pieces",
       "select count(*) from offline_cache where hasext=1 and id not in (select parentid from "
       "offline_cache_ext)"},
      {"items stored twice",
       "select count(*) from (select 1 from offline_cache group by key, domain, issession "
       "having count(*) > 1)"},
  };
  for (const auto& check : counts) {
    const std::string count = countOf(connection, check.sql);
    if (count != "0") defects.push_back(std::string(check.what) + ": " + count);
  }
  return defects;
}

std::optional<std::string> storedValue(Connection& connection, const std::string& key,
                                       const std::string& domain, Scope scope) {
  Rows rows;
  if (connection.query("select id, hasext, value from offline_cache where key=" + quoted(key) +
                           " and domain=" + quoted(domain) +
                           " and issession=" + std::to_string(issession(scope)),
                       rows) != SQLITE_OK ||
      rows.empty() || rows.front().size() < 3) {
    return std::nullopt;
  }
  const Row& row = rows.front();
  if (row[1].value_or("0") != "1") return row[2].value_or(std::string());
  Rows pieces;
  if (connection.query("select value from offline_cache_ext where parentid=" +
                           row[0].value_or("0") + " order by rowid",
                       pieces) != SQLITE_OK) {
    return std::nullopt;
  }
  std::string value;
  for (const Row& piece : pieces) {
    if (!piece.empty()) value += piece.front().value_or(std::string());
  }
  return value;
}

}  // namespace ofc
