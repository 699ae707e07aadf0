// Fuzz target: the statement texts of src/store/statements.h. For any key, value, domain and time
// text, each cut at its first NUL as the core cuts script text before it reaches a statement,
// every statement of both flavours must prepare against the schema as exactly one statement
// (SQLite's tail empty or blanks), of its kind (verb, read-only or not, column count), with no
// parameters. Then the quoted texts must arrive intact: in an in-memory database, an item written
// with them is found, read, updated, listed and removed by the statements that name it, and the
// same for pieces and domain stamps; a value written in the Unicode form (a blob literal) reads
// back as the same bytes, as a blob; each input's rows are rolled back.
#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/code_pages.h"
#include "store/prepared_database.h"
#include "store/statements.h"

namespace ofc {
namespace {

using Table = std::vector<std::vector<std::string>>;

[[noreturn]] void fail(const char* what, const std::string& sql) {
  std::fprintf(stderr, "%s: [%s]\n", what, sql.c_str());
  std::abort();
}

sqlite3* database() {
  static sqlite3* const db = [] {
    sqlite3* opened = nullptr;
    if (sqlite3_open(":memory:", &opened) != SQLITE_OK ||
        sqlite3_exec(opened, kSchemaText, nullptr, nullptr, nullptr) != SQLITE_OK) {
      fail("cannot prepare the schema", sqlite3_errmsg(opened));
    }
    return opened;
  }();
  return db;
}

// What a statement must be: its leading verb and, for a query, how many columns it gives.
struct Shape {
  const char* verb;
  int columns;
};

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Prepares the text as one statement of the given shape; aborts when it is not.
sqlite3_stmt* prepareOne(const std::string& sql, Shape shape) {
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(database(), sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail) !=
      SQLITE_OK) {
    fail(sqlite3_errmsg(database()), sql);
  }
  if (!stmt) fail("no statement", sql);
  for (const char* p = tail; p < sql.c_str() + sql.size(); ++p) {
    if (!blank(*p)) fail("more than one statement", sql);
  }
  const bool query = std::string(shape.verb) == "select";
  if (sql.compare(0, std::string(shape.verb).size(), shape.verb) != 0) fail("wrong verb", sql);
  if ((sqlite3_stmt_readonly(stmt) != 0) != query) fail("wrong kind", sql);
  if (sqlite3_column_count(stmt) != (query ? shape.columns : 0)) fail("wrong columns", sql);
  if (sqlite3_bind_parameter_count(stmt) != 0) fail("parameters", sql);
  return stmt;
}

// Runs the statement to its end: the rows of a query, each column as text ("<null>" for NULL).
Table rows(const std::string& sql, Shape shape) {
  sqlite3_stmt* stmt = prepareOne(sql, shape);
  Table table;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      row.emplace_back(text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, i)))
                            : "<null>");
    }
    table.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) fail(sqlite3_errmsg(database()), sql);
  sqlite3_finalize(stmt);
  return table;
}

// Runs a change; the number of rows it changed.
int changes(const std::string& sql, Shape shape) {
  rows(sql, shape);
  return sqlite3_changes(database());
}

void expect(bool holds, const char* what, const std::string& sql) {
  if (!holds) fail(what, sql);
}

void expectRows(const std::string& sql, Shape shape, const Table& expected) {
  expect(rows(sql, shape) == expected, "unexpected rows", sql);
}

void expectChanges(const std::string& sql, Shape shape, int expected) {
  expect(changes(sql, shape) == expected, "unexpected change count", sql);
}

constexpr Shape kSelect1{"select", 1};
constexpr Shape kSelectValue{"select", 2};  // value, typeof(value)
constexpr Shape kSelectItem{"select", 7};   // select * from offline_cache
constexpr Shape kSelectStamp{"select", 2};
constexpr Shape kSelectListed{"select", 4};
constexpr Shape kInsert{"insert", 0};
constexpr Shape kUpdate{"update", 0};
constexpr Shape kDelete{"delete", 0};

struct Texts {
  std::string key, value, domain, timeout, other;
  int issession;
  int hasext;
  long long id;
};

// Statements whose numbers come from the input, which only the shape check can judge.
void checkShapes(const Flavour& f, const Texts& t) {
  for (const bool bGlobal : {false, true}) {
    rows(sql::selectPieces(t.id, bGlobal), kSelectValue);
    changes(sql::update(f, t.value, t.hasext, t.timeout, t.key, bGlobal, t.domain, t.issession),
            kUpdate);
    changes(sql::update(f, ItemValue::unicode(t.value), t.hasext, t.timeout, t.key, bGlobal,
                        t.domain, t.issession),
            kUpdate);
  }
  changes(sql::insertPiece(t.id, t.value), kInsert);
  changes(sql::insertPiece(t.id, ItemValue::unicode(t.value)), kInsert);
  changes(sql::deletePieces(t.id), kDelete);
  changes(sql::deleteById(t.id), kDelete);
}

// An item in the domain (bGlobal false) or in the no-domain space, from its insert to its removal.
void checkItem(const Flavour& f, const Texts& t, bool bGlobal) {
  const std::string domain = bGlobal ? std::string() : t.domain;
  const std::string s = std::to_string(t.issession);
  expectChanges(sql::insertShort(t.value, t.key, domain, t.timeout, t.issession), kInsert, 1);
  const std::string id = std::to_string(sqlite3_last_insert_rowid(database()));
  expectRows(sql::exists(f, t.key, bGlobal, t.domain, t.issession), kSelectItem,
             {{id, t.key, t.value, domain, t.timeout, "0", s}});
  expectRows(sql::selectValue(f, t.key, bGlobal, t.domain, t.issession), kSelectValue,
             {{t.value, "text"}});
  expectRows(sql::selectHasExt(f, t.key, bGlobal, t.domain, t.issession), kSelect1, {{"0"}});
  expectRows(sql::selectId(t.key, bGlobal, t.domain, t.issession), kSelect1, {{id}});
  expectRows(sql::listIds(bGlobal, t.domain, t.issession), kSelect1, {{id}});
  expectRows(sql::selectTimeout(t.key, domain), kSelect1,
             t.issession ? Table{} : Table{{t.timeout}});
  expectRows(bGlobal ? sql::noDomainItems() : sql::domainItems(t.domain), kSelectListed,
             {{id, t.key, s, t.timeout}});

  expectChanges(sql::update(f, t.other, 1, t.other, t.key, bGlobal, t.domain, t.issession), kUpdate,
                1);
  expectRows(sql::selectValue(f, t.key, bGlobal, t.domain, t.issession), kSelectValue,
             {{t.other, "text"}});
  expectRows(sql::selectHasExt(f, t.key, bGlobal, t.domain, t.issession), kSelect1, {{"1"}});

  expectChanges(sql::insertPiece(std::stoll(id), t.value), kInsert, 1);
  expectRows(sql::selectPieces(std::stoll(id), bGlobal), kSelectValue, {{t.value, "text"}});
  expectChanges(sql::deletePieces(std::stoll(id)), kDelete, 1);

  // The Unicode form: the same bytes, kept as a blob, in the row and in a piece. (It is never
  // empty: empty text is in every code page.)
  if (!t.value.empty()) {
    const ItemValue unicode = ItemValue::unicode(t.value);
    expectChanges(sql::update(f, unicode, 0, t.other, t.key, bGlobal, t.domain, t.issession),
                  kUpdate, 1);
    expectRows(sql::selectValue(f, t.key, bGlobal, t.domain, t.issession), kSelectValue,
               {{t.value, "blob"}});
    expectChanges(sql::insertPiece(std::stoll(id), unicode), kInsert, 1);
    expectRows(sql::selectPieces(std::stoll(id), bGlobal), kSelectValue, {{t.value, "blob"}});
    expectChanges(sql::deletePieces(std::stoll(id)), kDelete, 1);
  }

  expectChanges(sql::removeItem(t.key, bGlobal, t.domain, t.issession), kDelete, 1);
  expectRows(sql::exists(f, t.key, bGlobal, t.domain, t.issession), kSelectItem, {});

  // The long-value insert, and the removals the sweeps use.
  expectChanges(sql::insertLong(t.key, domain, t.timeout, t.issession), kInsert, 1);
  expectRows(sql::selectHasExt(f, t.key, bGlobal, t.domain, t.issession), kSelect1, {{"1"}});
  expectRows(sql::selectValue(f, t.key, bGlobal, t.domain, t.issession), kSelectValue,
             {{"", "text"}});
  if (bGlobal) {
    expectChanges(sql::deleteNoDomainItem(t.key, t.issession), kDelete, 1);
  } else {
    expectChanges(sql::deleteById(sqlite3_last_insert_rowid(database())), kDelete, 1);
  }
  expectChanges(sql::insertShort(t.value, t.key, domain, t.timeout, t.issession), kInsert, 1);
  expectChanges(sql::clear(bGlobal, t.domain, t.issession), kDelete, 1);
  if (!t.value.empty()) {
    expectChanges(
        sql::insertShort(ItemValue::unicode(t.value), t.key, domain, t.timeout, t.issession),
        kInsert, 1);
    expectRows(sql::selectValue(f, t.key, bGlobal, t.domain, t.issession), kSelectValue,
               {{t.value, "blob"}});
    expectChanges(sql::clear(bGlobal, t.domain, t.issession), kDelete, 1);
  }
}

void checkStamps(const Texts& t) {
  expectChanges(sql::stampInsert(t.timeout, t.domain), kInsert, 1);
  expectRows(sql::stampRead(t.domain), kSelect1, {{t.timeout}});
  expectRows(sql::stampExists(t.domain), kSelectStamp, {{t.domain, t.timeout}});
  expectRows(sql::stampCount(), kSelectStamp, {{t.domain, t.timeout}});
  expectChanges(sql::stampUpdate(t.other, t.domain), kUpdate, 1);
  expectRows(sql::stampRead(t.domain), kSelect1, {{t.other}});
  expectChanges(sql::stampDelete(t.domain), kDelete, 1);
}

void exec(const char* sql) {
  if (sqlite3_exec(database(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    fail(sqlite3_errmsg(database()), sql);
  }
}

}  // namespace
}  // namespace ofc

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ofc;
  FuzzedDataProvider input(data, size);
  Texts t;
  t.issession = input.ConsumeBool() ? 1 : 0;
  t.hasext = input.ConsumeIntegral<int>();
  t.id = input.ConsumeIntegral<long long>();
  t.key = untilNul(input.ConsumeRandomLengthString(1000));
  t.value = untilNul(input.ConsumeRandomLengthString(4000));
  t.domain = untilNul(input.ConsumeRandomLengthString(1000));
  t.timeout = untilNul(input.ConsumeRandomLengthString(100));
  t.other = untilNul(input.ConsumeRemainingBytesAsString());

  exec("begin");
  for (const Flavour& f : {Flavour::activeX(), Flavour::npapi()}) {
    checkShapes(f, t);
    exec("delete from offline_cache; delete from offline_cache_ext");
    checkItem(f, t, false);
    checkItem(f, t, true);
  }
  checkStamps(t);
  exec("rollback");
  return 0;
}
