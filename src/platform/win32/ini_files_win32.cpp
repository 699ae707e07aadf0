#include <windows.h>

#include <string>

#include "platform/code_pages.h"
#include "platform/ini_files.h"

namespace ofc {
namespace {

// The private-profile functions take UTF-16; the interface's text is UTF-8.
std::wstring wide(const std::string& text) {
  const std::u16string utf16 = utf8ToUtf16(text);
  return std::wstring(utf16.begin(), utf16.end());
}

std::string narrow(const wchar_t* text, size_t length) {
  return utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

class Win32IniFiles : public IniFiles {
 public:
  int getInt(const std::string& section, const std::string& key, int def,
             const std::string& path) override {
    return static_cast<int>(
        GetPrivateProfileIntW(wide(section).c_str(), wide(key).c_str(), def, wide(path).c_str()));
  }

  std::string getString(const std::string& section, const std::string& key, const std::string& def,
                        const std::string& path) override {
    const std::wstring sectionW = wide(section);
    const std::wstring keyW = wide(key);
    const std::wstring defW = wide(def);
    const std::wstring pathW = wide(path);
    // The call cuts a value that does not fit to size - 1 characters: grow until it fits.
    for (DWORD size = 256;; size *= 2) {
      std::wstring buffer(size, L'\0');
      const DWORD length = GetPrivateProfileStringW(sectionW.c_str(), keyW.c_str(), defW.c_str(),
                                                    buffer.data(), size, pathW.c_str());
      if (length < size - 1 || size >= kLargestValue) return narrow(buffer.data(), length);
    }
  }

  bool writeString(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& path) override {
    return WritePrivateProfileStringW(wide(section).c_str(), wide(key).c_str(), wide(value).c_str(),
                                      wide(path).c_str()) != FALSE;
  }

 private:
  // Far beyond any line the product writes; a longer value is read cut.
  static constexpr DWORD kLargestValue = 1u << 20;
};

}  // namespace

IniFiles& systemIniFiles() {
  static Win32IniFiles files;
  return files;
}

}  // namespace ofc
