// Reads while another process rewrites the same item: the item exists the whole time, so every
// read answers one of the values written, whole, and reports nothing. The writer flips the value
// between two long forms and a short one, so a read whose steps saw different states would come
// back missing, empty or mixed. The writer pauses between its writes as a page does between two
// calls: a writer that never lets go would keep a read out past its lock budget, an outcome the
// store's rules allow, and the test would measure the machine instead of the store.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "flavour_param.h"
#include "store/item_ops.h"
#include "test_support.h"

namespace ofc::test {
namespace {

constexpr const char* kDomain = "a.com";
// Far shorter than a read's lock budget (2 s for the scriptable object) and than a page takes
// between two calls, and longer than a write on a busy machine, so that a read's retries find a
// moment without the writer.
constexpr std::chrono::milliseconds kPageTime{50};

class StoreConcurrentReadTest : public ::testing::TestWithParam<Flavour> {};

INSTANTIATE_TEST_SUITE_P(Flavours, StoreConcurrentReadTest,
                         ::testing::Values(Flavour::activeX(), Flavour::npapi()), flavourName);

TEST_P(StoreConcurrentReadTest, ReadsDuringRewritesSeeOneWholeValue) {
  const std::vector<std::string> values = {std::string(9000, 'a'), "short", std::string(5000, 'c')};
  // Two processes on one file, whose lock retries really pause.
  TestProcess reader(GetParam(), true, true);
  TestProcess writer(GetParam(), false, true);
  writer.cacheStore().setStoreFolderOverride(reader.storeFolder());
  const Activation how =
      GetParam().isNpapi() ? Activation::ScriptableObject : Activation::RunPlugin;
  reader.store().activate(kDomain, how);
  writer.store().activate(kDomain, how);
  ASSERT_TRUE(storeSetItem(writer.store(), {"k", false, Scope::Session}, values[0], -1));
  clearReports(reader);

  constexpr int kWrites = 60;
  std::atomic<bool> writing{true};
  std::thread other([&] {
    for (int i = 1; i <= kWrites; ++i) {
      EXPECT_TRUE(storeSetItem(writer.store(), {"k", false, Scope::Session},
                               values[i % values.size()], -1));
      std::this_thread::sleep_for(kPageTime);
    }
    writing = false;
  });
  const std::set<std::string> written(values.begin(), values.end());
  int reads = 0;
  int wrong = 0;
  while (writing) {
    ++reads;
    const std::string value = storeGetItem(reader.store(), {"k", false, Scope::Session}).bytes;
    const bool present = storeContainsKey(reader.store(), {"k", false, Scope::Session});
    if (written.count(value) == 0 || !present) {
      if (++wrong <= 3) {
        ADD_FAILURE() << "read " << reads << ": " << value.size() << " bytes, present " << present;
      }
    }
  }
  other.join();
  EXPECT_EQ(wrong, 0) << "of " << reads << " reads";
  EXPECT_TRUE(nothingReported(reader));
  if (GetParam().isNpapi()) {
    reader.cacheStore().releaseSharedConnection();
    writer.cacheStore().releaseSharedConnection();
  }
}

}  // namespace
}  // namespace ofc::test
