// The INI service on the system's private-profile functions: UTF-8 paths, sections, keys and
// values reach them intact, and values of any length come back whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/ini_files.h"
#include "test_support.h"

namespace ofc::test {
namespace {

class PlatformIniFilesWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder for the file is made here, since a write into a missing folder fails, as the last
    // test expects.
    ASSERT_TRUE(
        std::filesystem::create_directory(std::filesystem::u8path(folder_.path() + "设置")));
  }

  IniFiles& ini() { return systemIniFiles(); }
  // A folder and a file name outside the ANSI code page as well as inside it.
  std::string path() const { return folder_.path() + "设置\\ofcache ก.ini"; }

  TempFolder folder_;
};

TEST_F(PlatformIniFilesWin32, MissingFileGivesDefaults) {
  EXPECT_EQ(ini().getString("webcontrols", "status", "none", path()), "none");
  EXPECT_EQ(ini().getInt("webcontrols", "status", 42, path()), 42);
  // Reading with a default must not create the file.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(path())));
}

TEST_F(PlatformIniFilesWin32, WritesCreateTheFileAndReadBack) {
  struct Case {
    const char* section;
    const char* key;
    std::string value;
  };
  // The values span a number, dotted and negative text, a section, key and value outside ASCII,
  // and 3003 characters that must come back whole.
  const Case cases[] = {
      {"webcontrols", "status", "5"},
      {"Config", "Version", "1.0.3"},
      {"Config", "UserId", "-17"},
      {"中文节", "键", "值 with 中文"},
      {"Config", "Long", std::string(3000, 'x') + "end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // All writes go to one file, so each must keep the keys written before it for the reads below.
    ASSERT_TRUE(ini().writeString(c.section, c.key, c.value, path()));
  }
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::u8path(path())));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(ini().getString(c.section, c.key, "default", path()), c.value);
  }
  // Section and key match regardless of case, and getInt parses the stored text, sign included.
  EXPECT_EQ(ini().getInt("WEBCONTROLS", "Status", 0, path()), 5);
  EXPECT_EQ(ini().getInt("Config", "UserId", 0, path()), -17);
  EXPECT_EQ(ini().getInt("Config", "Missing", 9, path()), 9);
}

TEST_F(PlatformIniFilesWin32, RewritingAKeyKeepsTheOthers) {
  ASSERT_TRUE(ini().writeString("webcontrols", "status", "3", path()));
  ASSERT_TRUE(ini().writeString("webcontrols", "note", "kept", path()));
  // Rewriting status must replace its value and leave note as it was.
  ASSERT_TRUE(ini().writeString("webcontrols", "status", "0", path()));
  EXPECT_EQ(ini().getInt("webcontrols", "status", 7, path()), 0);
  EXPECT_EQ(ini().getString("webcontrols", "note", "", path()), "kept");
}

TEST_F(PlatformIniFilesWin32, WriteIntoAMissingFolderFails) {
  // SetUp never makes this folder, so the write has nowhere to put the file.
  EXPECT_FALSE(ini().writeString("webcontrols", "status", "0", folder_.path() + "无\\ofcache.ini"));
}

}  // namespace
}  // namespace ofc::test
