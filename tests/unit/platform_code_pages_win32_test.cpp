// The code pages of the real system. The Wine prefix of the tests runs in a Chinese (PRC)
// locale, so both the ANSI and the OEM code page are 936 there, as on the target systems.
#include <gtest/gtest.h>

#include "platform/code_pages.h"

namespace ofc {
namespace {

CodePages& pages() {
  return systemCodePages();
}

TEST(PlatformCodePagesWin32, SystemCodePagesAre936) {
  EXPECT_EQ(pages().ansiCodePage(), 936u);
  EXPECT_EQ(pages().oemCodePage(), 936u);
}

// The process can only confirm the code pages it runs with.
TEST(PlatformCodePagesWin32, SettingTheSystemCodePageOnlyConfirmsIt) {
  EXPECT_TRUE(setSystemCodePage(936));
  EXPECT_FALSE(setSystemCodePage(1252));
  EXPECT_FALSE(setSystemCodePage(kUtf8CodePage));
  EXPECT_EQ(pages().ansiCodePage(), 936u);
}

}  // namespace
}  // namespace ofc
