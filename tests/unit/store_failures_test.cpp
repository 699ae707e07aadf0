// Item operations on a store that cannot work: a database file without tables, a store folder
// that does not exist, and writes that fail part-way. Each ends with the operation's failure
// value and the flavour's message, and leaves the file as it was.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "flavour_param.h"
#include "store/item_ops.h"
#include "store/retry.h"
#include "test_support.h"

namespace ofc::test {
namespace {

constexpr const char* kDomain = "a.com";

// One operation with its result as text and what each flavour reports; null: nothing.
struct FailureCase {
  const char* name;
  std::function<std::string(PageStore&)> run;
  std::string result;
  const char* activeXText;
  const char* npapiText;
  const char* caption;
  bool retried;  // whether the operation waits for the lock retry loop
};

std::string boolText(bool value) {
  return value ? "true" : "false";
}

class StoreFailuresTest : public ::testing::TestWithParam<Flavour> {};

INSTANTIATE_TEST_SUITE_P(Flavours, StoreFailuresTest,
                         ::testing::Values(Flavour::activeX(), Flavour::npapi()), flavourName);

TEST_P(StoreFailuresTest, DatabaseWithoutTablesFailsEveryOperation) {
  TestProcess p(GetParam(), /*prepareDatabase=*/false);
  std::ofstream(p.databasePath()).close();
  activate(p, kDomain);

  const std::vector<FailureCase> cases = {
      {"set",
       [](PageStore& s) {
         return boolText(storeSetItem(s, {"k", false, Scope::Session}, "v", -1));
       },
       "false", "数据库锁定lock", "仍然lock", "uniqueCheck", true},
      {"get",
       [](PageStore& s) {
         return storeGetItem(s, {"k", false, Scope::Session}).bytes;
       },
       "", "数据库锁定", "stilllock", "checkhasext", true},
      {"contains",
       [](PageStore& s) {
         return boolText(storeContainsKey(s, {"k", false, Scope::Local}));
       },
       "false", "getParent lock", nullptr, nullptr, false},
      {"remove",
       [](PageStore& s) {
         return boolText(storeRemoveItem(s, {"k", true, Scope::Local}));
       },
       "false", "no such table: offline_cache", nullptr, nullptr, true},
      {"clear", [](PageStore& s) { return boolText(storeClear(s, false, Scope::Session)); },
       "false", nullptr, nullptr, nullptr, false},
      // A lookup that keeps failing counts the item as alive.
      {"expiry check", [](PageStore& s) { return boolText(checkTimeout(s, "k", kDomain)); }, "true",
       nullptr, nullptr, nullptr, true},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    clearReports(p);
    const uint64_t sleptBefore = p.clock().totalSleptMs();
    EXPECT_EQ(c.run(p.store()), c.result);
    const uint64_t slept = p.clock().totalSleptMs() - sleptBefore;
    EXPECT_TRUE(reportedAs(p, c.activeXText, c.npapiText, c.caption));
    if (c.retried) {
      EXPECT_GT(slept, 0u);
      EXPECT_LE(slept, GetParam().retryBudgetMs);
    } else {
      EXPECT_EQ(slept, 0u);
    }
  }
  EXPECT_EQ(p.column("select count(*) from sqlite_master"), std::vector<std::string>{"0"})
      << "no table is created";
}

// A statement that keeps failing leaves SQLite's message on standard error once per attempt in
// the ActiveX flavour, through the platform's error stream; the NPAPI flavour writes nothing.
// Standard output stays clean either way.
TEST_P(StoreFailuresTest, FailedStatementWritesItsLineToStandardError) {
  TestProcess p(GetParam(), /*prepareDatabase=*/false);
  std::ofstream(p.databasePath()).close();
  activate(p, kDomain);
  p.errors().take();
  const unsigned pausesBefore = p.clock().sleepCount();

  EXPECT_FALSE(execWithRetry(p.store(), "delete from offline_cache"));

  // Each attempt but the last is followed by a pause.
  const unsigned attempts = p.clock().sleepCount() - pausesBefore + 1;
  ASSERT_GT(attempts, 1u);
  std::string expected;
  if (GetParam().isActiveX()) {
    for (unsigned i = 0; i < attempts; ++i) {
      expected += "无法打开数据库: no such table: offline_cache\n";
    }
  }
  EXPECT_EQ(p.errors().take(), expected);
  EXPECT_EQ(p.output().take(), "");
}

// ActiveX: each step opens the file itself and fails with SQLite's message where the write
// reports it; the folder is not created.
TEST(StoreMissingFolderTest, ActiveXOperationsFailWithTheOpenError) {
  TestProcess p(Flavour::activeX());
  const std::string missing = p.storeFolder() + "missing/";
  p.cacheStore().setStoreFolderOverride(missing);
  activate(p, kDomain);
  const std::string openError = sqlite3_errstr(SQLITE_CANTOPEN);

  clearReports(p);
  const uint64_t sleptBefore = p.clock().totalSleptMs();
  EXPECT_FALSE(storeSetItem(p.store(), {"k", false, Scope::Session}, "v", -1));
  EXPECT_TRUE(reported(p, openError, nullptr));
  EXPECT_EQ(storeGetItem(p.store(), {"k", false, Scope::Session}), "");
  EXPECT_TRUE(reported(p, "查询表项不存在。", nullptr));

  clearReports(p);
  EXPECT_FALSE(storeContainsKey(p.store(), {"k", false, Scope::Session}));
  EXPECT_FALSE(checkTimeout(p.store(), "k", kDomain));
  EXPECT_FALSE(storeClear(p.store(), false, Scope::Session));
  EXPECT_TRUE(nothingReported(p));
  EXPECT_FALSE(storeRemoveItem(p.store(), {"k", false, Scope::Session}));
  EXPECT_TRUE(reported(p, openError, nullptr));
  EXPECT_LE(p.clock().totalSleptMs() - sleptBefore, 3000u);

  EXPECT_FALSE(std::filesystem::exists(missing));
}

// NPAPI: the open at activation fails once, visibly, with caption "tipO"; afterwards every
// operation answers its failure value at once without touching anything.
TEST(StoreMissingFolderTest, NpapiReportsTheFailedOpenOnceThenFailsQuietly) {
  TestProcess p(Flavour::npapi());
  const std::string missing = p.storeFolder() + "missing/";
  p.cacheStore().setStoreFolderOverride(missing);
  activate(p, kDomain);

  const std::vector<RecordedNotice> atActivation = p.notices().take();
  ASSERT_EQ(atActivation.size(), 1u);
  EXPECT_EQ(atActivation[0].text, sqlite3_errstr(SQLITE_CANTOPEN));
  EXPECT_EQ(atActivation[0].caption, std::optional<std::string>("tipO"));
  EXPECT_EQ(lastError(p), sqlite3_errstr(SQLITE_CANTOPEN));
  EXPECT_EQ(p.errors().take(),
            std::string("无法打开数据库: ") + sqlite3_errstr(SQLITE_CANTOPEN) + "\n");
  EXPECT_FALSE(p.cacheStore().connected());

  clearReports(p);
  EXPECT_FALSE(storeSetItem(p.store(), {"k", false, Scope::Session}, "v", -1));
  EXPECT_FALSE(storeContainsKey(p.store(), {"k", false, Scope::Session}));
  EXPECT_FALSE(storeRemoveItem(p.store(), {"k", false, Scope::Session}));
  EXPECT_FALSE(storeClear(p.store(), true, Scope::Local));
  EXPECT_FALSE(checkTimeout(p.store(), "k", kDomain));
  EXPECT_TRUE(nothingReported(p));
  // Reading says the item is not there.
  EXPECT_EQ(storeGetItem(p.store(), {"k", false, Scope::Session}), "");
  EXPECT_TRUE(reported(p, "查询表项不存在。", "温馨提示"));

  EXPECT_EQ(p.clock().sleepCount(), 0u);
  EXPECT_EQ(p.errors().take(), "");
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// A write that fails after some of its statements ran (here: the file refuses pieces) is retried
// as a whole and then undone: the item keeps its old value, and a new item is not created.
TEST_P(StoreFailuresTest, WriteFailingPartWayKeepsTheOldItem) {
  TestProcess p(GetParam());
  activate(p, kDomain);
  const std::string oldLong(9000, 'o');
  ASSERT_TRUE(storeSetItem(p.store(), {"long", false, Scope::Local}, oldLong, 0));
  ASSERT_TRUE(storeSetItem(p.store(), {"short", false, Scope::Local}, "old", 0));
  const auto snapshot = [&p] {
    return p.column(
        "select id || '|' || key || '|' || hasext || '|' || length(value) || '|' || timeout "
        "from offline_cache order by id");
  };
  const std::vector<std::string> before = snapshot();
  ASSERT_EQ(p.inspect().exec("create trigger refuse_pieces before insert on offline_cache_ext "
                             "begin select raise(abort, 'pieces refused'); end"),
            0);
  p.clock().advance(10);  // a successful write would change the timeout

  struct Case {
    const char* name;
    std::string key;
    size_t length;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"long over long", "long", 5000, "更新操作失败"},
      {"long over short", "short", 300, "更新操作失败"},
      {"new long item", "new", 4097, "执行操作失败"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearReports(p);
    const uint64_t sleptBefore = p.clock().totalSleptMs();
    EXPECT_FALSE(
        storeSetItem(p.store(), {c.key, false, Scope::Local}, std::string(c.length, 'n'), 0));
    EXPECT_TRUE(reported(p, c.message, "tip"));
    const uint64_t slept = p.clock().totalSleptMs() - sleptBefore;
    EXPECT_GT(slept, 0u);
    EXPECT_LE(slept, GetParam().retryBudgetMs);
  }
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(storeGetItem(p.store(), {"long", false, Scope::Local}), oldLong);
  EXPECT_EQ(storeGetItem(p.store(), {"short", false, Scope::Local}), "old");

  // Writes that need no pieces still go through.
  EXPECT_TRUE(storeSetItem(p.store(), {"long", false, Scope::Local}, "now short", 0));
  EXPECT_EQ(p.column("select count(*) from offline_cache_ext"), std::vector<std::string>{"0"});
}

TEST_P(StoreFailuresTest, RefusedInsertReportsTheInsertFailure) {
  TestProcess p(GetParam());
  activate(p, kDomain);
  ASSERT_EQ(p.inspect().exec("create trigger refuse_items before insert on offline_cache "
                             "begin select raise(abort, 'items refused'); end"),
            0);
  clearReports(p);
  EXPECT_FALSE(storeSetItem(p.store(), {"k", true, Scope::Session}, "v", -1));
  EXPECT_TRUE(reported(p, "执行操作失败", "tip"));
  EXPECT_EQ(p.column("select count(*) from offline_cache"), std::vector<std::string>{"0"});
}

}  // namespace
}  // namespace ofc::test
