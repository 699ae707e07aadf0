// A user folder whose name is outside ASCII (a Chinese user name): the store folder below it
// reaches SQLite and the INI service intact, so the prepared database opens and ofcache.ini
// lands beside it. On Windows this is where a path in the ANSI code page would go astray.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/update_state.h"
#include "flavour_param.h"
#include "ofcache/session/prepared_folder.h"
#include "store/item_ops.h"
#include "test_support.h"

namespace ofc::test {
namespace {

namespace fs = std::filesystem;

class StoreUnicodeFolderTest : public ::testing::TestWithParam<Flavour> {};

TEST_P(StoreUnicodeFolderTest, ChineseUserFolderHoldsTheStore) {
  TempFolder temp;
  const std::string user = temp.path() + "张伟";
  FakeFolders folders;
  folders.appData = user + kPathSeparator + "应用数据";
  folders.documents = user + kPathSeparator + "文档";
  FixedClock clock(testStartTime());
  RecordingNotices notices;
  Platform platform = systemPlatform();
  platform.clock = &clock;
  platform.notices = &notices;
  platform.folders = &folders;
  ProcessState process(GetParam(), platform);
  PageStore store(process.store());

  const std::string storeFolder =
      folders.appData + kPathSeparator + "Quorvane" + kPathSeparator + "Plugin" + kPathSeparator;
  std::string error;
  ASSERT_TRUE(prepareDatabase(storeFolder, error)) << error;
  store.activate("example.com",
                 GetParam().isNpapi() ? Activation::ScriptableObject : Activation::RunPlugin);
  ASSERT_EQ(store.storeFolder(), storeFolder);

  // Writes succeed only on the prepared file: any other path would be a file without tables.
  EXPECT_TRUE(storeSetItem(store, {"键", false, Scope::Session}, "value", -1));
  EXPECT_EQ(storeGetItem(store, {"键", false, Scope::Session}), "value");
  ASSERT_TRUE(writeUpdateState(*platform.ini, storeFolder, 3));
  EXPECT_EQ(readUpdateState(*platform.ini, storeFolder), 3);
  EXPECT_TRUE(notices.take().empty());

  // The files are where the names say, and nothing was made under a garbled name.
  EXPECT_TRUE(fs::exists(fs::u8path(storeFolder + "ofcache.db")));
  EXPECT_TRUE(fs::exists(fs::u8path(storeFolder + "ofcache.ini")));
  std::vector<std::string> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::u8path(temp.path()))) {
    entries.push_back(entry.path().filename().u8string());
  }
  EXPECT_EQ(entries, std::vector<std::string>{"张伟"});
}

INSTANTIATE_TEST_SUITE_P(Flavours, StoreUnicodeFolderTest,
                         ::testing::Values(Flavour::activeX(), Flavour::npapi()), flavourName);

}  // namespace
}  // namespace ofc::test
