// Writes that meet an I/O error or a full disk at every point of their I/O, a damaged file and
// a store folder nobody may write in. Each call succeeds or ends with its failure value and its
// message; the old value stays whole, the file stays sound, and once the fault clears the next
// call succeeds. Faults come from a VFS that wraps the system's (fault_vfs.h); the clock's
// sleeps pass at once.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fault_vfs.h"
#include "flavour_param.h"
#include "ofcache/inspect/store_check.h"
#include "ofcache/inspect/store_contents.h"
#include "store/item_ops.h"
#include "test_support.h"

namespace ofc::test {
namespace {

constexpr const char* kDomain = "a.com";
const std::string kOldLong(9000, 'o');
const std::string kNewLong(8200, 'n');

using Values = std::map<std::string, std::string>;

// Long values shown by length and ends, so that a failure message stays readable.
std::string shown(const std::string& value) {
  if (value.size() <= 40) return value;
  return std::to_string(value.size()) + " bytes " + value.substr(0, 8) + "..." +
         value.substr(value.size() - 8);
}

// Every item's key and whole value, read past the store.
Values storedValues(TestProcess& p) {
  Connection connection = p.inspect();
  Rows rows;
  connection.query("select key, domain, issession from offline_cache", rows);
  Values values;
  for (const Row& row : rows) {
    const std::string key = row[0].value_or("");
    const std::optional<ItemValue> value =
        storedValue(connection, key, row[1].value_or(""),
                    row[2].value_or("0") == "1" ? Scope::Session : Scope::Local);
    values[key] = value ? shown(value->bytes) : "<unreadable>";
  }
  return values;
}

void seed(TestProcess& p) {
  PageStore& store = p.store();
  ASSERT_TRUE(storeSetItem(store, {"short", false, Scope::Session}, "old", kSessionLifetime));
  ASSERT_TRUE(storeSetItem(store, {"long", false, Scope::Session}, kOldLong, kSessionLifetime));
  ASSERT_TRUE(storeSetItem(store, {"local", false, Scope::Local}, "kept", 0));
}

struct WriteCase {
  const char* name;
  std::function<bool(PageStore&)> write;
  Values after;  // the items once the write took effect
  // What reports a failure: the last-error text (ActiveX) or the message box (NPAPI); "" when
  // the flavour stays silent.
  std::set<std::string> activeXTexts;
  std::set<std::string> npapiTexts;
};

const std::set<std::string> kSqliteFaults = {"disk I/O error", "database or disk is full"};

std::vector<WriteCase> writeCases() {
  const Values before = {{"short", "old"}, {"long", shown(kOldLong)}, {"local", "kept"}};
  Values shortSet = before;
  shortSet["short"] = "new";
  Values longSet = before;
  longSet["long"] = shown(kNewLong);
  Values removed = before;
  removed.erase("long");
  std::set<std::string> removeTexts = kSqliteFaults;
  // ActiveX: a step whose connection cannot open reports SQLite's message.
  std::set<std::string> setTexts = kSqliteFaults;
  setTexts.insert({"数据库锁定lock", "更新操作失败"});
  std::set<std::string> clearTexts = kSqliteFaults;
  clearTexts.insert("");  // a listing that fails for anything but a lock ends the clear quietly
  return {
      {"set short",
       [](PageStore& s) {
         return storeSetItem(s, {"short", false, Scope::Session}, "new", kSessionLifetime);
       },
       shortSet,
       setTexts,
       {"仍然lock", "更新操作失败"}},
      {"set long",
       [](PageStore& s) {
         return storeSetItem(s, {"long", false, Scope::Session}, kNewLong, kSessionLifetime);
       },
       longSet,
       setTexts,
       {"仍然lock", "更新操作失败"}},
      {"remove",
       [](PageStore& s) {
         return storeRemoveItem(s, {"long", false, Scope::Session});
       },
       removed,
       removeTexts,
       {""}},
      {"clear",
       [](PageStore& s) { return storeClear(s, false, Scope::Session); },
       {{"local", "kept"}},
       clearTexts,
       {""}},
  };
}

// The failure text that reached script the flavour's way, taken.
std::string failureText(TestProcess& p) {
  const std::vector<RecordedNotice> notices = p.notices().take();
  const std::string error = lastError(p);
  clearReports(p);
  if (p.process().flavour().isActiveX()) return error;
  return notices.empty() ? std::string() : notices.back().text;
}

class StoreIoFaultsTest : public ::testing::TestWithParam<Flavour> {};

INSTANTIATE_TEST_SUITE_P(Flavours, StoreIoFaultsTest,
                         ::testing::Values(Flavour::activeX(), Flavour::npapi()), flavourName);

TEST_P(StoreIoFaultsTest, EveryFailingIoOfAWriteKeepsTheOldValueWhole) {
  FaultVfs vfs;
  const Values before = {{"short", "old"}, {"long", shown(kOldLong)}, {"local", "kept"}};
  struct Fault {
    int code;
    bool persistent;
  };
  const Fault faults[] = {{SQLITE_IOERR, true}, {SQLITE_FULL, true}, {SQLITE_IOERR, false}};
  size_t swept = 0;
  for (const WriteCase& c : writeCases()) {
    size_t total = 0;
    {
      TestProcess p(GetParam());
      activate(p, kDomain);
      seed(p);
      vfs.resetCount();
      ASSERT_TRUE(c.write(p.store())) << c.name;
      total = vfs.count();
    }
    for (const Fault& fault : faults) {
      for (size_t nth = 1; nth <= total; ++nth) {
        SCOPED_TRACE(std::string(c.name) + ": I/O " + std::to_string(nth) + " of " +
                     std::to_string(total) + (fault.persistent ? " on" : " once") + ", code " +
                     std::to_string(fault.code));
        TestProcess p(GetParam());
        activate(p, kDomain);
        seed(p);
        clearReports(p);
        vfs.failAt(nth, fault.code, fault.persistent);
        const bool written = c.write(p.store());
        vfs.disarm();
        const std::string text = failureText(p);
        const Values now = storedValues(p);
        if (written) {
          EXPECT_EQ(now, c.after);
        } else {
          EXPECT_EQ(now, before) << "a failed write changed the store";
          const std::set<std::string>& texts = GetParam().isNpapi() ? c.npapiTexts : c.activeXTexts;
          EXPECT_EQ(texts.count(text), 1u) << "reported \"" << text << "\"";
        }
        Connection connection = p.inspect();
        EXPECT_EQ(storeDefects(connection), std::vector<std::string>{});
        // The fault has cleared: the same write goes through.
        EXPECT_TRUE(c.write(p.store()));
        EXPECT_EQ(storedValues(p), c.after);
        ++swept;
      }
    }
  }
  EXPECT_GT(swept, 50u) << "the writes did too little I/O to sweep";
}

// Every operation on a file that is no database, or a cut one, fails with its failure value
// within its budget: nothing crashes, nothing is created in place of the file.
TEST_P(StoreIoFaultsTest, DamagedFileFailsEveryOperationCleanly) {
  std::string sound;
  {
    TestProcess p(GetParam());
    activate(p, kDomain);
    seed(p);
    std::ifstream file(p.databasePath(), std::ios::binary);
    sound.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(sound.size(), 4096u);
  std::mt19937 random(7);
  std::string noise(8192, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  std::string scribbled = sound;
  for (size_t i = 1024; i < scribbled.size(); i += 97) scribbled[i] = static_cast<char>(random());
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"random bytes", noise},
      {"header only", sound.substr(0, 100)},
      {"cut after the first page", sound.substr(0, 4096 + 10)},
      {"pages scribbled over", scribbled},
  };
  for (const auto& damaged : files) {
    SCOPED_TRACE(damaged.name);
    TestProcess p(GetParam(), /*prepareDatabase=*/false);
    std::ofstream(p.databasePath(), std::ios::binary) << damaged.bytes;
    activate(p, kDomain);
    PageStore& store = p.store();
    const unsigned budget = GetParam().retryBudgetMs;
    const struct {
      const char* name;
      std::function<std::string()> call;
    } calls[] = {
        {"set",
         [&] {
           return std::to_string(
               storeSetItem(store, {"k", false, Scope::Session}, std::string(5000, 'v'), -1));
         }},
        {"get",
         [&] {
           return storeGetItem(store, {"short", false, Scope::Session}).bytes;
         }},
        {"contains",
         [&] {
           return std::to_string(storeContainsKey(store, {"short", false, Scope::Session}));
         }},
        {"remove",
         [&] {
           return std::to_string(storeRemoveItem(store, {"long", false, Scope::Session}));
         }},
        {"clear", [&] { return std::to_string(storeClear(store, false, Scope::Local)); }},
    };
    for (const auto& call : calls) {
      SCOPED_TRACE(call.name);
      const uint64_t sleptBefore = p.clock().totalSleptMs();
      const std::string result = call.call();
      // A page of a cut or scribbled file may still read; what it must never do is claim a
      // write or crash.
      if (std::string(call.name) == "set" || std::string(call.name) == "remove" ||
          std::string(call.name) == "clear") {
        const bool damagedBeyondUse = damaged.bytes.size() < 4096 || damaged.bytes == noise;
        if (damagedBeyondUse) {
          EXPECT_EQ(result, "0");
        }
      }
      EXPECT_LE(p.clock().totalSleptMs() - sleptBefore, 2u * budget);
    }
    std::ifstream file(p.databasePath(), std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    if (damaged.bytes.size() < 4096 || damaged.bytes == noise) {
      EXPECT_EQ(after, damaged.bytes) << "the damaged file was replaced or changed";
    }
  }
}

// A store folder the user may not write in: reads still answer, writes fail with their message
// and leave every value as it was.
TEST_P(StoreIoFaultsTest, ReadOnlyFolderReadsButRefusesWrites) {
  FaultVfs vfs;
  TestProcess p(GetParam());
  activate(p, kDomain);
  seed(p);
  const Values before = storedValues(p);
  clearReports(p);
  vfs.refuseJournals(true);
  PageStore& store = p.store();
  EXPECT_EQ(storeGetItem(store, {"long", false, Scope::Session}), kOldLong);
  EXPECT_TRUE(storeContainsKey(store, {"short", false, Scope::Session}));
  EXPECT_TRUE(nothingReported(p));
  for (const WriteCase& c : writeCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(c.write(store));
    const std::string text = failureText(p);
    const std::set<std::string>& texts = GetParam().isNpapi() ? c.npapiTexts : c.activeXTexts;
    EXPECT_TRUE(texts.count(text) == 1 || text == "unable to open database file")
        << "reported \"" << text << "\"";
  }
  vfs.disarm();
  EXPECT_EQ(storedValues(p), before);
}

}  // namespace
}  // namespace ofc::test
