// The lock retry loop: pauses of 100 to 199 ms within the flavour's budget of total sleep, what a
// write leaves behind when it cannot get the lock (and, in store_reopen_posix_test.cpp, when the
// NPAPI shared connection is opened again). Locks come from a connection of the test's own; the
// clock's sleeps pass at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "flavour_param.h"
#include "platform/local_time.h"
#include "store/item_ops.h"
#include "store/retry.h"
#include "test_support.h"

namespace ofc::test {
namespace {

constexpr const char* kDomain = "a.com";

// A clock whose random numbers come from a script and which keeps every pause it was asked for;
// onSleep runs after each pause with the number of pauses so far.
class ScriptedClock : public FixedClock {
 public:
  ScriptedClock() : FixedClock(testStartTime()) {}

  unsigned random() override {
    if (randoms.empty()) return FixedClock::random();
    return randoms[next++ % randoms.size()];
  }
  void sleepMs(unsigned ms) override {
    FixedClock::sleepMs(ms);
    pauses.push_back(ms);
    if (onSleep) onSleep(pauses.size());
  }
  // The pause the loop would draw next.
  unsigned nextPause() const {
    return randoms.empty() ? 0 : randoms[next % randoms.size()] % 100 + 100;
  }

  std::vector<unsigned> randoms;
  size_t next = 0;
  std::vector<unsigned> pauses;
  std::function<void(size_t)> onSleep;
};

// A prepared store like TestProcess, on the scripted clock (a base, so it exists first).
struct ScriptedClockHolder {
  ScriptedClock scriptedClock;
};
struct ScriptedProcess : ScriptedClockHolder, TestProcess {
  explicit ScriptedProcess(const Flavour& flavour) : TestProcess(flavour, scriptedClock) {}
};

class StoreRetryTest : public ::testing::TestWithParam<Flavour> {
 protected:
  StoreRetryTest() : p_(GetParam()) { activate(p_, kDomain); }

  unsigned budget() const { return GetParam().retryBudgetMs; }
  unsigned slept() const {
    unsigned total = 0;
    for (unsigned pause : p_.scriptedClock.pauses) total += pause;
    return total;
  }
  std::vector<std::string> values() {
    return p_.column("select value from offline_cache order by key");
  }

  ScriptedProcess p_;
};

INSTANTIATE_TEST_SUITE_P(Flavours, StoreRetryTest,
                         ::testing::Values(Flavour::activeX(), Flavour::npapi()), flavourName);

// A reader that finds the file locked waits and tries again, pause by pause, until the next pause
// would take it past the budget; then the operation fails.
TEST_P(StoreRetryTest, LockedReadGivesUpBeforeTheBudgetIsExceeded) {
  struct Case {
    const char* name;
    std::vector<unsigned> randoms;
    size_t pausesActiveX;
    size_t pausesNpapi;
  };
  const std::vector<Case> cases = {
      {"shortest pauses", {0}, 30, 20},  // 30 x 100 = 3000 and 20 x 100 = 2000 still fit
      {"longest pauses", {99}, 15, 10},  // 15 x 199 = 2985, 10 x 199 = 1990
      {"mixed", {12345, 32767, 4294967295u, 100, 199, 0, 7}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p_.scriptedClock.randoms = c.randoms;
    p_.scriptedClock.next = 0;
    p_.scriptedClock.pauses.clear();
    Connection locker = p_.inspect();
    ASSERT_EQ(locker.exec("begin exclusive"), 0);
    clearReports(p_);

    EXPECT_FALSE(storeSetItem(p_.store(), {"k", false, Scope::Session}, "v", -1));

    ASSERT_FALSE(p_.scriptedClock.pauses.empty());
    for (size_t i = 0; i < p_.scriptedClock.pauses.size(); ++i) {
      EXPECT_EQ(p_.scriptedClock.pauses[i], c.randoms[i % c.randoms.size()] % 100 + 100) << i;
      EXPECT_GE(p_.scriptedClock.pauses[i], 100u);
      EXPECT_LE(p_.scriptedClock.pauses[i], 199u);
    }
    EXPECT_LE(slept(), budget());
    EXPECT_GT(slept() + p_.scriptedClock.nextPause(), budget())
        << "gave up while a pause still fitted";
    const size_t expectedPauses = GetParam().isNpapi() ? c.pausesNpapi : c.pausesActiveX;
    if (expectedPauses != 0) {
      EXPECT_EQ(p_.scriptedClock.pauses.size(), expectedPauses);
    }
    EXPECT_TRUE(reportedAs(p_, "数据库锁定lock", "仍然lock", "uniqueCheck"));

    locker.exec("rollback");
    EXPECT_TRUE(values().empty());
  }
}

// Two writers both succeed when the other's lock goes away within the budget.
TEST_P(StoreRetryTest, WriteSucceedsWhenTheLockIsReleasedInTime) {
  for (const char* lock : {"begin exclusive", "begin immediate"}) {
    SCOPED_TRACE(lock);
    p_.scriptedClock.pauses.clear();
    Connection locker = p_.inspect();
    ASSERT_EQ(locker.exec(lock), 0);
    p_.scriptedClock.onSleep = [&locker](size_t pauses) {
      if (pauses == 5) locker.exec("rollback");
    };
    clearReports(p_);

    EXPECT_TRUE(storeSetItem(p_.store(), {"k", false, Scope::Session}, lock, -1));
    p_.scriptedClock.onSleep = nullptr;

    EXPECT_EQ(p_.scriptedClock.pauses.size(), 5u);
    EXPECT_EQ(values(), std::vector<std::string>{lock});
    EXPECT_TRUE(nothingReported(p_));
  }
}

// A steady stream of short reads, one starting as soon as the last has ended, leaves the file
// without a reader only for moments. Every kind of write still gets through within a pause:
// a commit that met a reader keeps new readers out, so the next attempt finds none.
TEST_P(StoreRetryTest, WritesGetThroughReadersThatFollowEachOther) {
  PageStore& store = p_.store();
  ASSERT_TRUE(storeSetItem(store, {"short", false, Scope::Session}, "old", -1));
  ASSERT_TRUE(storeSetItem(store, {"long", false, Scope::Session}, std::string(5000, 'o'), -1));
  struct Case {
    const char* name;
    std::function<bool()> write;
    std::string check;  // a query whose first column shows the write
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"update short to long",
       [&] {
         return storeSetItem(store, {"short", false, Scope::Session}, std::string(9000, 'n'), -1);
       },
       "select hasext || ':' || (select sum(length(value)) from offline_cache_ext e where "
       "e.parentid = c.id) from offline_cache c where key = 'short'",
       {"1:9000"}},
      {"insert",
       [&] {
         return storeSetItem(store, {"new", false, Scope::Session}, "v", -1);
       },
       "select value from offline_cache where key = 'new'",
       {"v"}},
      {"remove",
       [&] {
         return storeRemoveItem(store, {"long", false, Scope::Session});
       },
       "select count(*) from offline_cache where key = 'long'",
       {"0"}},
      {"stamp",
       [&] {
         return execWithRetry(store,
                              "insert into domain_stamp(timestamp,domain) "
                              "values('2020-01-01 00:00:00','x.com')");
       },
       "select count(*) from domain_stamp where domain = 'x.com'",
       {"1"}},
      {"clear",
       [&] { return storeClear(store, false, Scope::Session); },
       "select count(*) from offline_cache where issession = 1",
       {"0"}},
  };
  Connection reader = p_.inspect();
  const auto startRead = [&reader] {
    Rows rows;
    if (reader.exec("begin") != 0 || reader.query("select count(*) from offline_cache", rows) != 0)
      reader.exec("rollback");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startRead();
    ASSERT_TRUE(reader.inTransaction());
    p_.scriptedClock.pauses.clear();
    p_.scriptedClock.onSleep = [&](size_t) {
      reader.exec("commit");
      startRead();
    };
    clearReports(p_);

    EXPECT_TRUE(c.write());
    p_.scriptedClock.onSleep = nullptr;
    reader.exec("rollback");

    EXPECT_EQ(p_.scriptedClock.pauses.size(), 1u);
    EXPECT_EQ(p_.column(c.check), c.expected);
    EXPECT_TRUE(nothingReported(p_));
  }
}

// A reader that stays past the budget: the write that waited to commit fails with its message
// and lets the lock go, so the file is as before and the next write goes through.
TEST_P(StoreRetryTest, CommitKeptOutPastTheBudgetLetsTheLockGo) {
  PageStore& store = p_.store();
  ASSERT_TRUE(storeSetItem(store, {"k", false, Scope::Session}, "old", -1));
  Connection reader = p_.inspect();
  Rows rows;
  ASSERT_EQ(reader.exec("begin"), 0);
  ASSERT_EQ(reader.query("select count(*) from offline_cache", rows), 0);
  p_.scriptedClock.pauses.clear();
  clearReports(p_);

  EXPECT_FALSE(storeSetItem(store, {"k", false, Scope::Session}, "new", -1));
  EXPECT_TRUE(reportedAs(p_, "更新操作失败", "更新操作失败", "tip"));
  EXPECT_LE(slept(), budget());
  reader.exec("commit");

  EXPECT_EQ(values(), std::vector<std::string>{"old"});
  clearReports(p_);
  EXPECT_TRUE(storeSetItem(store, {"k", false, Scope::Session}, "new", -1));
  EXPECT_EQ(values(), std::vector<std::string>{"new"});
  EXPECT_TRUE(nothingReported(p_));
}

// Every read waits out another connection's lock as the writes do: an item that is there the
// whole time is found, never reported missing because its lookup met the lock.
TEST_P(StoreRetryTest, ReadsWaitOutALockReleasedInTime) {
  PageStore& store = p_.store();
  const std::string longValue(9000, 'L');
  ASSERT_TRUE(storeSetItem(store, {"short", false, Scope::Session}, "s", -1));
  ASSERT_TRUE(storeSetItem(store, {"long", false, Scope::Session}, longValue, -1));
  ASSERT_TRUE(storeSetItem(store, {"local", false, Scope::Local}, "l", 0));
  struct Case {
    const char* name;
    std::function<std::string()> read;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"getItem short",
       [&] {
         return storeGetItem(store, {"short", false, Scope::Session}).bytes;
       },
       "s"},
      {"getItem long",
       [&] {
         return storeGetItem(store, {"long", false, Scope::Session}).bytes;
       },
       longValue},
      {"containsKey",
       [&] {
         return storeContainsKey(store, {"long", false, Scope::Session}) ? "yes" : "no";
       },
       "yes"},
      {"getLocalItem",
       [&] {
         return checkTimeout(store, "local", kDomain)
                    ? storeGetItem(store, {"local", false, Scope::Local}).bytes
                    : "expired";
       },
       "l"},
      {"containsLocalKey",
       [&] {
         return checkTimeout(store, "local", kDomain) &&
                        storeContainsKey(store, {"local", false, Scope::Local})
                    ? "yes"
                    : "no";
       },
       "yes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Connection locker = p_.inspect();
    ASSERT_EQ(locker.exec("begin exclusive"), 0);
    p_.scriptedClock.pauses.clear();
    p_.scriptedClock.onSleep = [&locker](size_t pauses) {
      if (pauses == 3) locker.exec("rollback");
    };
    clearReports(p_);
    EXPECT_EQ(c.read(), c.expected);
    p_.scriptedClock.onSleep = nullptr;
    EXPECT_EQ(p_.scriptedClock.pauses.size(), 3u);
    EXPECT_TRUE(nothingReported(p_));
  }
}

// A lock held past the budget ends a read with the flavour's message, never with a wrong value.
TEST_P(StoreRetryTest, ReadsGiveUpWithTheirMessageWhenTheLockStays) {
  PageStore& store = p_.store();
  ASSERT_TRUE(storeSetItem(store, {"k", false, Scope::Session}, std::string(300, 'v'), -1));
  Connection locker = p_.inspect();
  ASSERT_EQ(locker.exec("begin exclusive"), 0);

  clearReports(p_);
  EXPECT_EQ(storeGetItem(store, {"k", false, Scope::Session}), "");
  EXPECT_TRUE(reportedAs(p_, "数据库锁定", "stilllock", "checkhasext"));
  EXPECT_LE(slept(), budget());

  p_.scriptedClock.pauses.clear();
  clearReports(p_);
  EXPECT_FALSE(storeContainsKey(store, {"k", false, Scope::Session}));
  EXPECT_TRUE(reportedAs(p_, "getParent lock", nullptr, nullptr));
  EXPECT_FALSE(p_.scriptedClock.pauses.empty());
  EXPECT_LE(slept(), budget());
  locker.exec("rollback");
}

// A stamp read that meets another process's lock waits for it instead of taking the session
// for ended; one that stays locked past the budget leaves the session alone.
TEST_P(StoreRetryTest, ActivationUnderALockKeepsAFreshSession) {
  for (const bool released : {true, false}) {
    SCOPED_TRACE(released ? "lock released in time" : "lock held throughout");
    ScriptedProcess p(GetParam());
    {
      Connection seed = p.inspect();
      ASSERT_EQ(seed.exec("insert into domain_stamp(domain,timestamp) values('a.com','" +
                          formatStamp(testStartTime()) +
                          "'); insert into offline_cache(value,key,domain,timeout,issession) "
                          "values('v','s','a.com','2017-07-28 11:14:56',1)"),
                0);
    }
    Connection locker = p.inspect();
    ASSERT_EQ(locker.exec("begin exclusive"), 0);
    p.scriptedClock.onSleep = [&locker, released](size_t pauses) {
      if (released && pauses == 3) locker.exec("rollback");
    };
    p.store().activate(kDomain,
                       GetParam().isNpapi() ? Activation::ScriptableObject : Activation::RunPlugin);
    p.scriptedClock.onSleep = nullptr;
    locker.exec("rollback");
    EXPECT_EQ(p.column("select key from offline_cache"), std::vector<std::string>{"s"});
    if (GetParam().isNpapi()) p.cacheStore().releaseSharedConnection();
  }
}

// While another connection holds the write lock for longer than the budget, every write fails
// as a whole: nothing of the new value is kept and the old one stays readable.
TEST_P(StoreRetryTest, WriteLockHeldThroughoutChangesNothing) {
  const std::string oldLong(5000, 'o');
  ASSERT_TRUE(storeSetItem(p_.store(), {"long", false, Scope::Session}, oldLong, -1));
  ASSERT_TRUE(storeSetItem(p_.store(), {"short", false, Scope::Session}, "old", -1));
  const std::vector<std::string> before = p_.column(
      "select id || '|' || hasext || '|' || value || '|' || timeout from offline_cache "
      "order by id");
  Connection locker = p_.inspect();
  ASSERT_EQ(locker.exec("begin immediate"), 0);

  struct Case {
    const char* name;
    std::function<bool()> write;
    const char* activeXText;
    const char* npapiText;
    const char* caption;
  };
  PageStore& store = p_.store();
  const std::vector<Case> cases = {
      {"update short to long",
       [&] {
         return storeSetItem(store, {"short", false, Scope::Session}, std::string(9000, 'n'), -1);
       },
       "更新操作失败", "更新操作失败", "tip"},
      {"update long to short",
       [&] {
         return storeSetItem(store, {"long", false, Scope::Session}, "new", -1);
       },
       "更新操作失败", "更新操作失败", "tip"},
      {"insert",
       [&] {
         return storeSetItem(store, {"new", false, Scope::Session}, "v", -1);
       },
       "执行操作失败", "执行操作失败", "tip"},
      {"remove",
       [&] {
         return storeRemoveItem(store, {"long", false, Scope::Session});
       },
       "database is locked", nullptr, nullptr},
      {"clear", [&] { return storeClear(store, false, Scope::Session); }, "database is locked",
       nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p_.scriptedClock.pauses.clear();
    clearReports(p_);
    EXPECT_FALSE(c.write());
    EXPECT_FALSE(p_.scriptedClock.pauses.empty());
    EXPECT_LE(slept(), budget());
    EXPECT_TRUE(reportedAs(p_, c.activeXText, c.npapiText, c.caption));
  }

  locker.exec("rollback");
  EXPECT_EQ(p_.column("select id || '|' || hasext || '|' || value || '|' || timeout from "
                      "offline_cache order by id"),
            before);
  EXPECT_EQ(storeGetItem(store, {"long", false, Scope::Session}), oldLong);
  EXPECT_EQ(p_.column("select count(*) from offline_cache_ext"), std::vector<std::string>{"2"});
}

}  // namespace
}  // namespace ofc::test
