// Starting programs for real: each start runs the system's command interpreter, which leaves a
// file behind, in a folder whose name is outside the ANSI code page.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/programs.h"
#include "test_support.h"

namespace ofc::test {
namespace {

namespace fs = std::filesystem;

class PlatformProgramsWin32 : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fs::create_directory(fs::u8path(folder()))); }

  std::string folder() const { return temp_.path() + "程序 ก"; }

  // Waits for a started program to leave the file; bounded so that a start that never happens
  // fails the test instead of hanging it.
  static bool appears(const std::string& path) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < giveUp) {
      if (fs::exists(fs::u8path(path))) return true;
      Sleep(50);
    }
    return false;
  }

  TempFolder temp_;
};

TEST_F(PlatformProgramsWin32, FileExistsForFilesAndFolders) {
  std::ofstream(fs::u8path(folder() + "\\文件.txt")) << "x";
  EXPECT_TRUE(systemPrograms().fileExists(folder() + "\\文件.txt"));
  EXPECT_TRUE(systemPrograms().fileExists(folder()));
  EXPECT_FALSE(systemPrograms().fileExists(folder() + "\\missing.exe"));
}

TEST_F(PlatformProgramsWin32, WinExecRunsTheCommandLine) {
  const std::string marker = folder() + "\\winexec.txt";
  systemPrograms().winExec("cmd.exe /c echo started> \"" + marker + "\"", kShowStateHide);
  EXPECT_TRUE(appears(marker));
}

TEST_F(PlatformProgramsWin32, ShellExecuteStartsTheFileInItsFolder) {
  ShellLaunch launch;
  launch.file = "cmd.exe";
  launch.parameters = "/c echo started> shell.txt";
  launch.directory = folder();
  launch.show = kShowStateHide;
  systemPrograms().shellExecute(launch);
  EXPECT_TRUE(appears(folder() + "\\shell.txt"));
}

}  // namespace
}  // namespace ofc::test
