// The NetBIOS commands on the system's Netbios call. Wine offers one LANA with an adapter of its
// own; a machine without NetBIOS has nothing to read, and the test says so.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/netbios.h"

namespace ofc {
namespace {

TEST(PlatformNetBiosWin32, ReadsTheFirstAdapterAddress) {
  std::vector<uint8_t> lanas = {99};
  const uint8_t code = systemNetBios().enumerateLanas(lanas);
  if (code != kNetBiosOk || lanas.empty()) GTEST_SKIP() << "no NetBIOS here: code " << int{code};
  EXPECT_EQ(systemNetBios().resetLana(lanas[0]), kNetBiosOk);

  AdapterAddress address = {};
  ASSERT_EQ(systemNetBios().adapterStatus(lanas[0], address), kNetBiosOk);
  EXPECT_NE(address, AdapterAddress{});
}

TEST(PlatformNetBiosWin32, AnUnknownLanaAnswersItsErrorCode) {
  AdapterAddress address = {1, 2, 3, 4, 5, 6};
  EXPECT_NE(systemNetBios().adapterStatus(250, address), kNetBiosOk);
  EXPECT_EQ(address, (AdapterAddress{1, 2, 3, 4, 5, 6}));
  EXPECT_NE(systemNetBios().resetLana(250), kNetBiosOk);
}

}  // namespace
}  // namespace ofc
