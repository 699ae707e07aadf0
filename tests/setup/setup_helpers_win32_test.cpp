// The setup program's helpers on the real system (run under Wine): INI values through the
// narrow interfaces and their 1280-byte buffer, registry values with keys created on the way,
// the version decision and command line, the in-place copy and the database it keeps.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "setup/file_copy.h"
#include "setup/ini_helper.h"
#include "setup/installed_database.h"
#include "setup/registry_values.h"
#include "setup/version_decision.h"

namespace setup {
namespace {

std::string narrow(const std::wstring& text, UINT codePage) {
  const int size = WideCharToMultiByte(codePage, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(codePage, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
  result.resize(static_cast<size_t>(size - 1));
  return result;
}

void writeFile(const std::wstring& path, const std::string& content) {
  std::ofstream(path.c_str(), std::ios::binary) << content;
}

std::string readFile(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// A fresh folder with a Chinese name below the temporary folder, removed afterwards.
class SetupFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"安装测试" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
  }
  void TearDown() override {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder_ + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        DeleteFileW((folder_ + L"\\" + found.cFileName).c_str());
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(folder_.c_str());
  }
  std::wstring path(const std::wstring& name) const { return folder_ + L"\\" + name; }

  std::wstring folder_;
};

using IniHelperTest = SetupFolder;

TEST_F(IniHelperTest, ReadStringCutsValuesToTheBuffer) {
  struct Case {
    size_t stored;
    size_t read;
  };
  for (const Case& c :
       {Case{0, 0}, Case{1, 1}, Case{1279, 1279}, Case{1280, 1279}, Case{4000, 1279}}) {
    std::string value;
    for (size_t i = 0; i < c.stored; ++i) value += static_cast<char>('a' + i % 26);
    writeFile(path(L"cut.ini"), "[Config]\r\nVersion=" + value + "\r\n");
    EXPECT_EQ(Ini_Helper().ReadString(L"Config", L"Version", path(L"cut.ini")),
              std::wstring(value.begin(), value.begin() + static_cast<long>(c.read)))
        << c.stored << " bytes stored";
  }
}

TEST_F(IniHelperTest, ReadStringAnswersEmptyForWhatIsMissing) {
  writeFile(path(L"present.ini"), "[Config]\r\nVersion=1.0\r\n");
  const Ini_Helper ini;
  EXPECT_EQ(ini.ReadString(L"Config", L"Version", path(L"absent.ini")), L"");
  EXPECT_EQ(ini.ReadString(L"Other", L"Version", path(L"present.ini")), L"");
  EXPECT_EQ(ini.ReadString(L"Config", L"Other", path(L"present.ini")), L"");
  EXPECT_EQ(ini.ReadString(L"Config", L"Version", path(L"present.ini")), L"1.0");
}

TEST_F(IniHelperTest, TextTravelsInTheAnsiCodePage) {
  ASSERT_EQ(GetACP(), 936u);
  writeFile(path(L"ansi.ini"), "[Config]\r\nVersion=" + narrow(L"版本一", 936) + "\r\n");
  EXPECT_EQ(Ini_Helper().ReadString(L"Config", L"Version", path(L"ansi.ini")), L"版本一");
  EXPECT_NE(Ini_Helper().WriteString(L"Config", L"Name", L"中文名", path(L"ansi.ini")), 0);
  EXPECT_NE(readFile(path(L"ansi.ini")).find("Name=" + narrow(L"中文名", 936)), std::string::npos);
}

TEST_F(IniHelperTest, WriteStringCreatesTheFileSectionAndKey) {
  const std::wstring file = path(L"ofcache.ini");
  EXPECT_NE(Ini_Helper().WriteString(L"webcontrols", L"status", L"3", file), 0);
  wchar_t value[16] = {};
  GetPrivateProfileStringW(L"webcontrols", L"status", L"", value, 16, file.c_str());
  EXPECT_STREQ(value, L"3");
  EXPECT_NE(Ini_Helper().WriteString(L"webcontrols", L"status", L"5", file), 0);
  EXPECT_EQ(readFile(file), "[webcontrols]\r\nstatus=5\r\n");
}

TEST_F(IniHelperTest, ReadSectionsListsNamesThenOneEmptyText) {
  writeFile(path(L"sections.ini"),
            "[Config]\r\na=1\r\n[webcontrols]\r\nstatus=0\r\n[" + narrow(L"第三", 936) + "]\r\n");
  std::vector<std::wstring> names;
  EXPECT_EQ(Ini_Helper().ReadSections(path(L"sections.ini"), names), 3);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Config", L"webcontrols", L"第三", L""}));
}

// A key of the test's own below HKEY_CURRENT_USER, removed afterwards.
class RegistryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuorvaneSetupTest");
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\MozillaPlugins\\@CLIENT/QUORVANE");
  }

  static std::wstring read(const std::wstring& key, const std::wstring& name) {
    wchar_t value[1024] = {};
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, value,
                     &size) != ERROR_SUCCESS) {
      return L"<missing>";
    }
    return value;
  }
};

TEST_F(RegistryTest, SetRegStringCreatesTheKeyAndItsParents) {
  const std::wstring key = L"Software\\QuorvaneSetupTest\\Parent\\Child/With Slash";
  ASSERT_EQ(read(key, L"Path"), L"<missing>");
  EXPECT_TRUE(SetRegString(HKEY_CURRENT_USER, key, L"Path", L"C:\\first"));
  EXPECT_EQ(read(key, L"Path"), L"C:\\first");
  // An existing key is opened and its value replaced.
  EXPECT_TRUE(SetRegString(HKEY_CURRENT_USER, key, L"Path", L"C:\\second"));
  EXPECT_EQ(read(key, L"Path"), L"C:\\second");
  DWORD type = 0;
  DWORD size = 0;
  ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, narrow(key, CP_ACP).c_str(), "Path", RRF_RT_ANY, &type,
                         nullptr, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, sizeof("C:\\second"));
}

TEST_F(RegistryTest, SetRegStringFailsWhereNoKeyCanBeMade) {
  // Key names end at 255 characters.
  EXPECT_FALSE(SetRegString(HKEY_CURRENT_USER,
                            L"Software\\QuorvaneSetupTest\\" + std::wstring(300, L'k'), L"Path",
                            L"x"));
}

TEST_F(RegistryTest, PluginPathWithChineseFoldersIsWrittenWhole) {
  const std::wstring path =
      L"C:\\users\\用户名\\AppData\\Roaming\\Quorvane\\Plugin\\npQuorvaneOfflineCache.dll";
  RegisterPluginPath(path);
  EXPECT_EQ(read(L"Software\\MozillaPlugins\\@CLIENT/QUORVANE", L"Path"), path);
}

TEST(VersionDecisionTest, InstallsUnlessTheSameNonBlankVersionIsInstalled) {
  struct Case {
    const wchar_t* installed;
    const wchar_t* shipped;
    bool install;
  };
  for (const Case& c :
       {Case{L"1.0.3", L"1.0.3", false}, Case{L" 1.0.3 ", L" 1.0.3 ", false},
        Case{L"1.0.3", L"1.0.4", true}, Case{L"abc", L"ABC", true}, Case{L"", L"", true},
        Case{L"   ", L"   ", true}, Case{L"", L"1.0.3", true}, Case{L"1.0.3", L"", true}}) {
    EXPECT_EQ(needInstall(c.installed, c.shipped), c.install)
        << "installed '" << narrow(c.installed, CP_UTF8) << "' shipped '"
        << narrow(c.shipped, CP_UTF8) << "'";
  }
}

TEST(VersionDecisionTest, SilentOnlyForTheExactWord) {
  struct Case {
    const wchar_t* commandLine;
    const wchar_t* arguments;
    bool silent;
  };
  for (const Case& c :
       {Case{L"PluginSetup.exe silence", L"silence", true},
        Case{L"\"C:\\a b\\PluginSetup.exe\"   silence  ", L"  silence  ", true},
        Case{L"\"C:\\a b\\PluginSetup.exe\" Silence", L"Silence", false},
        Case{L"PluginSetup.exe", L"", false}, Case{L"\"PluginSetup.exe\"", L"", false},
        Case{L"PluginSetup.exe silence x", L"silence x", false},
        Case{L"PluginSetup.exe\tsilence", L"silence", true}}) {
    const std::wstring arguments = argumentText(c.commandLine);
    EXPECT_EQ(arguments, c.arguments) << narrow(c.commandLine, CP_UTF8);
    EXPECT_EQ(isSilent(arguments), c.silent) << narrow(c.commandLine, CP_UTF8);
  }
}

using CopyTest = SetupFolder;

TEST_F(CopyTest, ReplacesTheTargetOrLeavesItWhole) {
  writeFile(path(L"new.dll"), "new content");
  writeFile(path(L"target.dll"), "old content");
  EXPECT_FALSE(copyReplacing(path(L"missing.dll"), path(L"target.dll")));
  EXPECT_EQ(readFile(path(L"target.dll")), "old content");
  {
    // A browser holds the plug-in open without sharing.
    HANDLE held = CreateFileW(path(L"target.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(copyReplacing(path(L"new.dll"), path(L"target.dll")));
    CloseHandle(held);
  }
  EXPECT_EQ(readFile(path(L"target.dll")), "old content");
  EXPECT_TRUE(copyReplacing(path(L"new.dll"), path(L"target.dll")));
  EXPECT_EQ(readFile(path(L"target.dll")), "new content");
  // No temporary file stays behind.
  std::vector<std::wstring> left;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(path(L"*").c_str(), &found);
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) left.push_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::wstring>{L"new.dll", L"target.dll"}));
}

using DatabaseTest = SetupFolder;

TEST_F(DatabaseTest, KeepsOnlyAHealthyStoreOfTheShippedShape) {
  const std::wstring shipped = L"" OFC_TEST_DIST_DB;
  const std::wstring sqlite = L"" OFC_TEST_SQLITE_DLL;
  ASSERT_TRUE(CopyFileW(shipped.c_str(), path(L"same.db").c_str(), FALSE));
  EXPECT_TRUE(keepInstalledDatabase(path(L"same.db"), shipped, sqlite));
  EXPECT_FALSE(keepInstalledDatabase(path(L"absent.db"), shipped, sqlite));
  writeFile(path(L"garbage.db"), std::string(4096, 'x'));
  EXPECT_FALSE(keepInstalledDatabase(path(L"garbage.db"), shipped, sqlite));
  writeFile(path(L"empty.db"), "");
  EXPECT_FALSE(keepInstalledDatabase(path(L"empty.db"), shipped, sqlite));
  // A damaged page: the header survives, the rest does not.
  std::string damaged = readFile(shipped);
  ASSERT_GT(damaged.size(), 4096u);
  for (size_t i = 100; i < damaged.size(); ++i) damaged[i] = static_cast<char>(i * 7);
  writeFile(path(L"damaged.db"), damaged);
  EXPECT_FALSE(keepInstalledDatabase(path(L"damaged.db"), shipped, sqlite));
  // Without SQLite nothing can be checked, and the shipped store goes in.
  EXPECT_FALSE(keepInstalledDatabase(path(L"same.db"), shipped, path(L"no-sqlite3.dll")));
}

}  // namespace
}  // namespace setup
