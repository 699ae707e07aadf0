// NPAPI: when the shared connection is opened again. Replacing the database file under an open
// connection is how these cases tell the old file from the new one; Windows refuses to replace
// a file that is open, so they hold on POSIX systems only.
#include <gtest/gtest.h>
#include <stdio.h>

#include <fstream>
#include <string>
#include <vector>

#include "flavour_param.h"
#include "ofcache/session/prepared_folder.h"
#include "store/item_ops.h"
#include "test_support.h"

namespace ofc::test {
namespace {

constexpr const char* kDomain = "a.com";

// NPAPI: the shared connection is opened again after an error other than "database is locked",
// and only then. Replacing the file under the open connection shows which file the next attempt
// reads: the replaced one still open, or the new one at the path.
class StoreReopenTest : public ::testing::Test {
 protected:
  // Puts a freshly prepared ofcache.db in place of the store's file.
  void replaceDatabase(TestProcess& p) {
    TempFolder other;
    std::string error;
    ASSERT_TRUE(prepareDatabase(other.path(), error)) << error;
    ASSERT_EQ(::rename((other.path() + "ofcache.db").c_str(), p.databasePath().c_str()), 0);
  }
};

TEST_F(StoreReopenTest, NpapiReopensAfterAnErrorOtherThanLocked) {
  TestProcess p(Flavour::npapi(), /*prepareDatabase=*/false);
  std::ofstream(p.databasePath()).close();  // a file without tables
  activate(p, kDomain);
  ASSERT_TRUE(p.cacheStore().connected());
  replaceDatabase(p);

  // The first attempt fails on the old file (no such table); the second reads the new one.
  const unsigned pausesBefore = p.clock().sleepCount();
  EXPECT_TRUE(storeSetItem(p.store(), {"k", false, Scope::Session}, "v", -1));
  EXPECT_EQ(p.clock().sleepCount() - pausesBefore, 1u);
  EXPECT_EQ(p.column("select value from offline_cache"), std::vector<std::string>{"v"});
  EXPECT_TRUE(p.notices().take().empty());
}

TEST_F(StoreReopenTest, NpapiKeepsItsConnectionWhileTheFileIsLocked) {
  TestProcess p(Flavour::npapi());
  activate(p, kDomain);
  Connection locker = p.inspect();
  ASSERT_EQ(locker.exec("begin exclusive"), 0);
  replaceDatabase(p);

  // Every attempt goes to the locked file it has open; the unlocked new file is never seen.
  const unsigned pausesBefore = p.clock().sleepCount();
  const uint64_t sleptBefore = p.clock().totalSleptMs();
  EXPECT_FALSE(storeSetItem(p.store(), {"k", false, Scope::Session}, "v", -1));
  EXPECT_GT(p.clock().sleepCount() - pausesBefore, 1u);
  EXPECT_LE(p.clock().totalSleptMs() - sleptBefore, 2000u);
  EXPECT_TRUE(reported(p, "仍然lock", "uniqueCheck"));
  EXPECT_TRUE(p.column("select value from offline_cache").empty());
}

}  // namespace
}  // namespace ofc::test
