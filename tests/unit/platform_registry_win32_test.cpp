// The registry service on the real registry: values the test writes under a key of its own in
// HKEY_CURRENT_USER, and one the system always has in HKEY_LOCAL_MACHINE.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/code_pages.h"
#include "platform/registry.h"

namespace ofc {
namespace {

// kTestKeyUtf8 must spell this same path in UTF-8 for the reads to find what the test writes here.
const wchar_t kTestKey[] = L"Software\\QuorvaneTests\\注册表 ";  // ends in a space

class PlatformRegistryWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handle needs only KEY_SET_VALUE, because the test writes through it and reads through
    // the registry service.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &key_, nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    RegCloseKey(key_);
    // RegDeleteKeyW removes only keys without subkeys, so the test key must go before its parent.
    RegDeleteKeyW(HKEY_CURRENT_USER, kTestKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\QuorvaneTests");
  }

  void setString(const wchar_t* name, const std::wstring& value, DWORD type = REG_SZ) {
    // The byte count includes the terminating NUL of the wide string.
    ASSERT_EQ(RegSetValueExW(key_, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }

  static std::optional<std::string> read(const std::string& path, const std::string& name) {
    return systemRegistry().readString(RegistryRoot::CurrentUser, path, name);
  }

  HKEY key_ = nullptr;
};

const std::string kTestKeyUtf8 = "Software\\QuorvaneTests\\注册表 ";

TEST_F(PlatformRegistryWin32, ReadsStringValues) {
  setString(L"InstallLocation", L"C:\\Program Files\\中文\\");
  setString(L"UninstallString", L"%ProgramFiles%\\uninst.exe", REG_EXPAND_SZ);
  setString(L"Empty", L"");
  // A 1000-character value must come back whole.
  setString(L"Long", std::wstring(1000, L'x'));
  // Reads return UTF-8 and match value names regardless of case.
  EXPECT_EQ(read(kTestKeyUtf8, "InstallLocation"), "C:\\Program Files\\中文\\");
  EXPECT_EQ(read(kTestKeyUtf8, "installlocation"), "C:\\Program Files\\中文\\");
  // Key paths also match regardless of case.
  EXPECT_EQ(read("SOFTWARE\\quorvanetests\\注册表 ", "InstallLocation"),
            "C:\\Program Files\\中文\\");
  // REG_EXPAND_SZ data comes back as stored, with its variable unexpanded.
  EXPECT_EQ(read(kTestKeyUtf8, "UninstallString"), "%ProgramFiles%\\uninst.exe");
  // An empty value reads as an empty string, not as nullopt.
  EXPECT_EQ(read(kTestKeyUtf8, "Empty"), "");
  EXPECT_EQ(read(kTestKeyUtf8, "Long"), std::string(1000, 'x'));
}

TEST_F(PlatformRegistryWin32, MissingKeysValuesAndOtherTypesReadAsNothing) {
  const DWORD number = 7;
  ASSERT_EQ(RegSetValueExW(key_, L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                           sizeof number),
            ERROR_SUCCESS);
  // The value exists but is not a string, so it reads as nullopt, like a missing value.
  EXPECT_EQ(read(kTestKeyUtf8, "Number"), std::nullopt);
  EXPECT_EQ(read(kTestKeyUtf8, "Missing"), std::nullopt);
  // The trailing space is part of the key's name.
  EXPECT_EQ(read("Software\\QuorvaneTests\\注册表", "Number"), std::nullopt);
  // A missing key also gives nullopt.
  EXPECT_EQ(read("Software\\QuorvaneTests\\Missing", "Number"), std::nullopt);
}

TEST_F(PlatformRegistryWin32, ReadsTheLocalMachine) {
  const std::optional<std::string> root = systemRegistry().readString(
      RegistryRoot::LocalMachine, "Software\\Microsoft\\Windows NT\\CurrentVersion", "SystemRoot");
  // The expected value is the SystemRoot variable, converted to UTF-8 to compare with the
  // registry's string.
  const wchar_t* expected = _wgetenv(L"SystemRoot");
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(root, utf16ToUtf8(reinterpret_cast<const char16_t*>(expected)));
}

}  // namespace
}  // namespace ofc
