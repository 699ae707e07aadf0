#include <windows.h>
// After windows.h, whose types it uses.
#include <shlobj.h>

#include "platform/code_pages.h"
#include "platform/folders.h"

namespace ofc {

const char kPathSeparator = '\\';

namespace {

// The shell folder as UTF-8, so that a user name outside the ANSI code page survives; empty
// when the shell does not know it. The folder is not created.
std::string shellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE)) return "";
  std::u16string text(reinterpret_cast<const char16_t*>(path));
  if (text.size() > 3 && (text.back() == u'\\' || text.back() == u'/')) text.pop_back();
  return utf16ToUtf8(text);
}

class Win32Folders : public Folders {
 public:
  std::string appDataFolder() override { return shellFolder(CSIDL_APPDATA); }
  std::string documentsFolder() override { return shellFolder(CSIDL_PERSONAL); }
};

}  // namespace

Folders& systemFolders() {
  static Win32Folders folders;
  return folders;
}

}  // namespace ofc
