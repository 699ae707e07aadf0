// The update state in ofcache.ini of the store folder: read afresh each time, 0 when anything
// is missing, reset to 0 by writing the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "desktop/update_state.h"
#include "test_support.h"

namespace ofc::test {
namespace {

class UpdateStateTest : public ::testing::Test {
 protected:
  std::string iniPath() const { return folder_.path() + "ofcache.ini"; }
  void writeFile(const std::string& text) { std::ofstream(iniPath(), std::ios::binary) << text; }
  std::string readFile() const {
    std::ifstream file(iniPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  TempFolder folder_;
  IniFiles& ini_ = systemIniFiles();
};

TEST_F(UpdateStateTest, MissingFileSectionOrKeyReadsAsZero) {
  EXPECT_EQ(readUpdateState(ini_, folder_.path()), 0);
  writeFile("[other]\r\nstatus=5\r\n");
  EXPECT_EQ(readUpdateState(ini_, folder_.path()), 0);
  writeFile("[webcontrols]\r\nversion=5\r\n");
  EXPECT_EQ(readUpdateState(ini_, folder_.path()), 0);
}

TEST_F(UpdateStateTest, ReadsWhatAnotherWriterLeftEachTime) {
  writeFile("[webcontrols]\r\nstatus=3\r\n");
  EXPECT_EQ(readUpdateState(ini_, folder_.path()), 3);
  writeFile("[WebControls]\r\nStatus = 5\r\n");
  EXPECT_EQ(readUpdateState(ini_, folder_.path()), 5);
  ASSERT_TRUE(writeUpdateState(ini_, folder_.path(), 7));
  EXPECT_EQ(readUpdateState(ini_, folder_.path()), 7);
}

TEST_F(UpdateStateTest, ResetWritesZeroCreatingTheFileAndKeepingOtherLines) {
  resetUpdateState(ini_, folder_.path());
  EXPECT_EQ(readUpdateState(ini_, folder_.path()), 0);
  const std::string created = readFile();
  EXPECT_NE(created.find("[webcontrols]"), std::string::npos) << created;
  EXPECT_NE(created.find("status=0"), std::string::npos) << created;

  writeFile("[webcontrols]\r\nstatus=5\r\nnote=kept\r\n");
  resetUpdateState(ini_, folder_.path());
  EXPECT_EQ(readUpdateState(ini_, folder_.path()), 0);
  EXPECT_EQ(ini_.getString("webcontrols", "note", "", iniPath()), "kept");
}

// Before the store folder is known there is no file to read or write; a bare "ofcache.ini"
// would name a file in whatever the working folder happens to be.
TEST_F(UpdateStateTest, NoStoreFolderMeansStateZeroAndNoWrite) {
  const std::filesystem::path stray = std::filesystem::current_path() / "ofcache.ini";
  const bool existedBefore = std::filesystem::exists(stray);
  EXPECT_EQ(readUpdateState(ini_, ""), 0);
  EXPECT_FALSE(writeUpdateState(ini_, "", 5));
  resetUpdateState(ini_, "");
  EXPECT_EQ(std::filesystem::exists(stray), existedBefore);
}

}  // namespace
}  // namespace ofc::test
