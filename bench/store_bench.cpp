// Costs of writing and reading one session item through each flavour's script methods, next to
// plain SQLite doing the same durable work on the same schema with one open connection and
// prepared statements. Every set and get runs once against the default rollback journal (DELETE)
// and once against a file switched to WAL, to choose the journal mode the prepared database
// ships with.
//
// Names read BM_<Op>/<value>/<flavour>/<journal>; compare the rows that differ only in flavour
// or only in journal. Timings are wall-clock: a durable write mostly waits for the disk, which
// CPU time would not show.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "platform/code_pages.h"
#include "platform/fakes/recording_notices.h"
#include "platform/platform.h"
#include "script/control_methods.h"
#include "script/npapi_methods.h"
#include "script/process_state.h"
#include "store/item_ops.h"
#include "store/prepared_database.h"

namespace {

using ofc::kLongValueBytes;
using ofc::kPieceBytes;
using ofc::bench::Journal;
using ofc::bench::PreparedFolder;
using ofc::bench::quietPlatform;

constexpr const char* kDomain = "bench.example";
constexpr const char* kKey = "item";

enum class KeyChoice { Same, New };  // overwrite one item (update) or add one per write (insert)

// Two values of one length (UTF-8 bytes) that differ in every byte; writes alternate between
// them. Writing the bytes already stored would measure nothing: SQLite leaves a page clean when a
// row is overwritten with identical content, and the commit then has nothing to sync. No quotes
// to double.
using Values = std::array<std::string, 2>;

enum class Text {
  CodePage,  // ASCII: every code page holds it, and the store keeps it as it always did
  Unicode,   // the same with an emoji as its last character, which no code page holds: kept whole
};

// U+1F600, four bytes in UTF-8, two UTF-16 units.
constexpr const char* kEmoji = "\xF0\x9F\x98\x80";

Values sampleValues(size_t bytes, Text text) {
  Values values;
  for (size_t shift = 0; shift < values.size(); ++shift) {
    values[shift].resize(bytes);
    for (size_t i = 0; i < bytes; ++i) {
      values[shift][i] = static_cast<char>('a' + (i + shift) % 26);
    }
    // Last, so that finding that the code page cannot hold it takes the whole text.
    if (text == Text::Unicode) values[shift].replace(bytes - 4, 4, kEmoji);
  }
  return values;
}

// The ActiveX flavour as page script drives it: one control, a connection of its own per step.
class ActiveXItems {
 public:
  ActiveXItems(const std::string& folder, const Values& values)
      : process_(ofc::Flavour::activeX(), quietPlatform(notices_)),
        control_(process_),
        values_{ofc::utf8ToUtf16(values[0]), ofc::utf8ToUtf16(values[1])} {
    process_.store().setStoreFolderOverride(folder);
    control_.setDoMain(ofc::utf8ToUtf16(kDomain));
    control_.onWindowCreated();
    // Measured calls never meet the heartbeat's first stamp write (see floor_bench.cpp).
    if (ofc::StampHeartbeat* heartbeat = control_.heartbeat()) heartbeat->runCycleNow();
  }

  bool set(const std::string& key, size_t which) {
    return control_.setItem(ofc::utf8ToUtf16(key), values_[which], false) == 1;
  }
  // The length of what a read returns: UTF-16 units.
  size_t get(const std::string& key) {
    return control_.getItem(ofc::utf8ToUtf16(key), false).size();
  }
  size_t readLength(const std::string& value) const { return ofc::utf8ToUtf16(value).size(); }

 private:
  ofc::RecordingNotices notices_;
  ofc::ProcessState process_;
  ofc::ControlMethods control_;
  std::array<std::u16string, 2> values_;
};

// The NPAPI flavour as the browser drives it: one scriptable object on the shared connection.
class NpapiItems {
 public:
  NpapiItems(const std::string& folder, const Values& values)
      : process_(ofc::Flavour::npapi(), quietPlatform(notices_)) {
    // The object opens the shared connection when it is made, so the folder comes first.
    process_.store().setStoreFolderOverride(folder);
    methods_.emplace(process_, kDomain);
    for (size_t which = 0; which < values.size(); ++which) {
      setArgs_[which] = {ofc::ScriptValue::makeString(kKey),
                         ofc::ScriptValue::makeString(values[which])};
    }
    getArgs_ = {ofc::ScriptValue::makeString(kKey)};
  }

  bool set(const std::string& key, size_t which) {
    setArgs_[which][0].stringValue = key;
    ofc::ScriptValue result;
    return methods_->invoke("setItem", setArgs_[which], result) && result.isBool() &&
           result.boolValue;
  }
  size_t get(const std::string& key) {
    getArgs_[0].stringValue = key;
    ofc::ScriptValue result;
    methods_->invoke("getItem", getArgs_, result);
    return result.stringValue.size();
  }
  size_t readLength(const std::string& value) const { return value.size(); }

 private:
  ofc::RecordingNotices notices_;
  ofc::ProcessState process_;
  std::optional<ofc::NpapiMethods> methods_;
  std::array<std::vector<ofc::ScriptValue>, 2> setArgs_;
  std::vector<ofc::ScriptValue> getArgs_;
};

// A prepared statement, finalized with the value.
class Statement {
 public:
  Statement() = default;
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool prepare(sqlite3* db, const char* sql) {
    return sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK;
  }
  sqlite3_stmt* get() const { return stmt_; }
  void bindText(int index, const char* text, size_t bytes) {
    sqlite3_bind_text(stmt_, index, text, static_cast<int>(bytes), SQLITE_STATIC);
  }
  void bindText(int index, const std::string& text) { bindText(index, text.data(), text.size()); }
  void bindInt(int index, long long value) { sqlite3_bind_int64(stmt_, index, value); }
  // Runs a statement that returns no rows and makes it ready for the next run.
  bool run() {
    const int rc = sqlite3_step(stmt_);
    sqlite3_reset(stmt_);
    return rc == SQLITE_DONE;
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// The baseline: the product's item layout and transaction, without its per-call statement text,
// per-step connections or retry machinery.
class SqliteItems {
 public:
  SqliteItems(const std::string& folder, const Values& values) : values_(values) {
    if (sqlite3_open((folder + "ofcache.db").c_str(), &db_) != SQLITE_OK) return;
    prepared_ =
        begin_.prepare(db_, "BEGIN IMMEDIATE") && commit_.prepare(db_, "COMMIT") &&
        rollback_.prepare(db_, "ROLLBACK") &&
        selectId_.prepare(
            db_, "SELECT id FROM offline_cache WHERE key=? AND domain=? AND issession=?") &&
        insertRow_.prepare(db_,
                           "INSERT INTO offline_cache(value,key,domain,timeout,hasext,issession) "
                           "VALUES(?,?,?,?,?,?)") &&
        updateRow_.prepare(db_,
                           "UPDATE offline_cache SET value=?,hasext=?,timeout=? "
                           "WHERE key=? AND domain=? AND issession=?") &&
        deletePieces_.prepare(db_, "DELETE FROM offline_cache_ext WHERE parentid=?") &&
        insertPiece_.prepare(db_, "INSERT INTO offline_cache_ext(parentid,value) VALUES(?,?)") &&
        selectRow_.prepare(db_,
                           "SELECT id,hasext,value FROM offline_cache "
                           "WHERE key=? AND domain=? AND issession=?") &&
        selectPieces_.prepare(db_, "SELECT value FROM offline_cache_ext WHERE parentid=?");
  }
  ~SqliteItems() {
    // The statement members are finalized after this body runs; close_v2 finishes then.
    sqlite3_close_v2(db_);
  }

  bool set(const std::string& key, size_t which) {
    if (!prepared_ || !begin_.run()) return false;
    if (writeItem(key, values_[which]) && commit_.run()) return true;
    rollback_.run();
    return false;
  }

  size_t get(const std::string& key) {
    if (!prepared_) return 0;
    std::string value;
    sqlite3_stmt* row = selectRow_.get();
    bindItem(selectRow_, key, 1);
    if (sqlite3_step(row) == SQLITE_ROW) {
      const long long id = sqlite3_column_int64(row, 0);
      if (sqlite3_column_int(row, 1) == 0) {
        value = columnText(row, 2);
      } else {
        selectPieces_.bindInt(1, id);
        while (sqlite3_step(selectPieces_.get()) == SQLITE_ROW) {
          value += columnText(selectPieces_.get(), 0);
        }
        sqlite3_reset(selectPieces_.get());
      }
    }
    sqlite3_reset(row);
    return value.size();
  }
  size_t readLength(const std::string& value) const { return value.size(); }

 private:
  // As the product does: the id is looked up inside the transaction, then a new row gets its
  // pieces, or an existing row loses its old pieces, gets the new ones and is updated.
  bool writeItem(const std::string& key, const std::string& value) {
    const bool isLong = value.size() >= kLongValueBytes;
    const std::string rowValue = isLong ? std::string() : value;
    bindItem(selectId_, key, 1);
    long long id =
        sqlite3_step(selectId_.get()) == SQLITE_ROW ? sqlite3_column_int64(selectId_.get(), 0) : 0;
    sqlite3_reset(selectId_.get());

    if (id == 0) {
      insertRow_.bindText(1, rowValue);
      insertRow_.bindText(2, key);
      insertRow_.bindText(3, kDomain, std::char_traits<char>::length(kDomain));
      insertRow_.bindText(4, kTimeout, std::char_traits<char>::length(kTimeout));
      insertRow_.bindInt(5, isLong ? 1 : 0);
      insertRow_.bindInt(6, ofc::issession(ofc::Scope::Session));
      return insertRow_.run() && writePieces(sqlite3_last_insert_rowid(db_), value);
    }
    deletePieces_.bindInt(1, id);
    if (!deletePieces_.run() || !writePieces(id, value)) return false;
    updateRow_.bindText(1, rowValue);
    updateRow_.bindInt(2, isLong ? 1 : 0);
    updateRow_.bindText(3, kTimeout, std::char_traits<char>::length(kTimeout));
    bindItem(updateRow_, key, 4);
    return updateRow_.run();
  }

  bool writePieces(long long id, const std::string& value) {
    if (value.size() < kLongValueBytes) return true;
    for (size_t offset = 0; offset < value.size(); offset += kPieceBytes) {
      insertPiece_.bindInt(1, id);
      insertPiece_.bindText(2, value.data() + offset, std::min(kPieceBytes, value.size() - offset));
      if (!insertPiece_.run()) return false;
    }
    return true;
  }

  // Binds key, domain and issession from parameter `first` on.
  static void bindItem(Statement& statement, const std::string& key, int first) {
    statement.bindText(first, key);
    statement.bindText(first + 1, kDomain, std::char_traits<char>::length(kDomain));
    statement.bindInt(first + 2, ofc::issession(ofc::Scope::Session));
  }

  static std::string columnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                : std::string();
  }

  // A session item's timeout is its write time; a fixed stamp of the same width will do.
  static constexpr const char* kTimeout = "2024-01-01 00:00:00";

  Values values_;
  sqlite3* db_ = nullptr;
  bool prepared_ = false;
  Statement begin_, commit_, rollback_, selectId_, insertRow_, updateRow_, deletePieces_,
      insertPiece_, selectRow_, selectPieces_;
};

template <typename Items>
void setBench(benchmark::State& state, Journal journal, size_t bytes, Text text, KeyChoice keys) {
  PreparedFolder folder(journal);
  if (!folder.error().empty()) {
    state.SkipWithError(folder.error().c_str());
    return;
  }
  Items items(folder.path(), sampleValues(bytes, text));
  size_t writes = 0;
  // The update path overwrites an item that is already there, pieces included.
  if (keys == KeyChoice::Same) {
    if (!items.set(kKey, 0)) {
      state.SkipWithError("the first write failed");
      return;
    }
    ++writes;
  }
  const std::string stem = kKey;
  for (auto _ : state) {
    const std::string key = keys == KeyChoice::Same ? stem : stem + std::to_string(writes);
    if (!items.set(key, writes % 2)) {
      state.SkipWithError("a write failed");
      break;
    }
    ++writes;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

template <typename Items>
void getBench(benchmark::State& state, Journal journal, size_t bytes, Text text) {
  PreparedFolder folder(journal);
  if (!folder.error().empty()) {
    state.SkipWithError(folder.error().c_str());
    return;
  }
  const Values values = sampleValues(bytes, text);
  Items items(folder.path(), values);
  if (!items.set(kKey, 0)) {
    state.SkipWithError("the first write failed");
    return;
  }
  // A value the store had lost characters of would come back shorter.
  const size_t length = items.readLength(values[0]);
  const std::string key = kKey;
  for (auto _ : state) {
    const size_t read = items.get(key);
    benchmark::DoNotOptimize(read);
    if (read != length) {
      state.SkipWithError("a read came back with the wrong length");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

enum class Op { Set, Insert, Get };

template <typename Items>
void add(Op op, const std::string& name, Journal journal, size_t bytes, Text text) {
  benchmark::RegisterBenchmark(name.c_str(),
                               [=](benchmark::State& state) {
                                 if (op == Op::Get) {
                                   getBench<Items>(state, journal, bytes, text);
                                 } else {
                                   setBench<Items>(
                                       state, journal, bytes, text,
                                       op == Op::Set ? KeyChoice::Same : KeyChoice::New);
                                 }
                               })
      // Wall-clock time decides the iteration count, and a short minimum keeps the run quick.
      ->UseRealTime()
      ->MinTime(0.2)
      ->Unit(benchmark::kMicrosecond);
}

// Registered in groups of three (activex, npapi, sqlite) per operation, value and journal, so
// the rows to compare stand together. The -unicode values end in an emoji, which the store keeps
// whole in the Unicode form; the others are text every code page holds, kept as always.
void registerAll() {
  struct Group {
    Op op;
    const char* name;
    const char* value;
    size_t bytes;
    Text text;
  };
  const Group groups[] = {{Op::Set, "BM_Set", "short", 32, Text::CodePage},
                          {Op::Set, "BM_Set", "short-unicode", 32, Text::Unicode},
                          {Op::Set, "BM_Set", "8k", 8192, Text::CodePage},
                          {Op::Set, "BM_Set", "8k-unicode", 8192, Text::Unicode},
                          {Op::Insert, "BM_Insert", "short", 32, Text::CodePage},
                          {Op::Get, "BM_Get", "short", 32, Text::CodePage},
                          {Op::Get, "BM_Get", "short-unicode", 32, Text::Unicode},
                          {Op::Get, "BM_Get", "8k", 8192, Text::CodePage},
                          {Op::Get, "BM_Get", "8k-unicode", 8192, Text::Unicode}};
  const std::pair<Journal, const char*> journals[] = {{Journal::Delete, "delete"},
                                                      {Journal::Wal, "wal"}};
  for (const Group& group : groups) {
    for (const auto& [journal, journalName] : journals) {
      const std::string stem = std::string(group.name) + "/" + group.value + "/";
      const std::string suffix = std::string("/") + journalName;
      add<ActiveXItems>(group.op, stem + "activex" + suffix, journal, group.bytes, group.text);
      add<NpapiItems>(group.op, stem + "npapi" + suffix, journal, group.bytes, group.text);
      add<SqliteItems>(group.op, stem + "sqlite" + suffix, journal, group.bytes, group.text);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
