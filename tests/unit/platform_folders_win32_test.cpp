// The shell's folders, compared with what the system also tells through the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/code_pages.h"
#include "platform/folders.h"

namespace ofc {
namespace {

// Returns the variable as UTF-8, or an empty string when it is unset.
std::string environment(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value ? utf16ToUtf8(reinterpret_cast<const char16_t*>(value)) : "";
}

TEST(PlatformFoldersWin32, ApplicationDataAndDocuments) {
  const std::string appData = systemFolders().appDataFolder();
  const std::string documents = systemFolders().documentsFolder();
  // Checked first, so that an empty folder cannot pass by equalling an empty variable.
  ASSERT_FALSE(environment(L"APPDATA").empty());
  EXPECT_EQ(appData, environment(L"APPDATA"));
  EXPECT_EQ(documents, environment(L"USERPROFILE") + "\\Documents");
  for (const std::string& folder : {appData, documents}) {
    SCOPED_TRACE(folder);
    // A trailing backslash would double once a separator and a file name are appended.
    EXPECT_NE(folder.back(), '\\');
    EXPECT_TRUE(std::filesystem::u8path(folder).is_absolute());
  }
}

TEST(PlatformFoldersWin32, SeparatorIsTheBackslash) {
  EXPECT_EQ(kPathSeparator, '\\');
}

}  // namespace
}  // namespace ofc
