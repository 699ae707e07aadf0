/*
 * Checks on Windows that the system directory equals %SystemRoot%\system32, ignoring case, and
 * that volume information is found for its drive root but refused for a path that is no root.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/code_pages.h"
#include "platform/volumes.h"

namespace ofc {
namespace {

// Folds only ASCII A to Z to lower case; every other byte, UTF-8 sequences included, passes
// unchanged.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return text;
}

TEST(PlatformVolumesWin32, SystemDirectoryAndItsVolume) {
  const std::string directory = systemVolumes().systemDirectory();
  const wchar_t* root = _wgetenv(L"SystemRoot");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(lower(directory),
            lower(utf16ToUtf8(reinterpret_cast<const char16_t*>(root)) + "\\system32"));

  std::string name = "unchanged";
  uint32_t serial = 0;
  EXPECT_TRUE(systemVolumes().volumeInformation(directory.substr(0, 3), name, serial));
  EXPECT_LT(name.size(), kVolumeNameChars);
  EXPECT_NE(name, "unchanged");
}

TEST(PlatformVolumesWin32, NoVolumeAtAPathThatIsNoRoot) {
  std::string name;
  uint32_t serial = 0;
  EXPECT_FALSE(systemVolumes().volumeInformation("C:\\no such folder\\", name, serial));
}

}  // namespace
}  // namespace ofc
