/*
 * Reads REG_SZ and REG_EXPAND_SZ values as UTF-8 from HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER.
 * OpenKey holds the key for one readString call and closes it on every return. readString asks the
 * value's size, reads into a buffer one unit larger and cuts the text at its first zero.
 * Expandable values come back as stored, with their environment references left unexpanded.
 */
#include <windows.h>

#include <string>

#include "platform/code_pages.h"
#include "platform/registry.h"

namespace ofc {
namespace {

std::wstring wide(const std::string& text) {
  const std::u16string utf16 = utf8ToUtf16(text);
  return std::wstring(utf16.begin(), utf16.end());
}

// Closes the key on every path.
class OpenKey {
 public:
  OpenKey(HKEY root, const std::wstring& path) {
    // key_ is set back to null, so a failed open shows as no key in get() and the destructor
    // closes nothing.
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE, &key_) != ERROR_SUCCESS) {
      key_ = nullptr;
    }
  }
  ~OpenKey() {
    if (key_) RegCloseKey(key_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;

  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

class Win32Registry : public Registry {
 public:
  std::optional<std::string> readString(RegistryRoot root, const std::string& keyPath,
                                        const std::string& valueName) override {
    const OpenKey key(root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                      wide(keyPath));
    if (!key.get()) return std::nullopt;
    const std::wstring name = wide(valueName);
    // The value may grow between asking its size and reading it: ask again then.
    for (int attempt = 0; attempt < 4; ++attempt) {
      DWORD type = 0;
      DWORD bytes = 0;
      if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &bytes) !=
          ERROR_SUCCESS) {
        return std::nullopt;
      }
      if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
      // The extra unit leaves room for a zero when the stored bytes have none; 10 bytes give 6
      // units.
      std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
      bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
      const LONG result = RegQueryValueExW(key.get(), name.c_str(), nullptr, &type,
                                           reinterpret_cast<BYTE*>(value.data()), &bytes);
      // ERROR_MORE_DATA means the value grew after its size was asked; after four such tries the
      // loop gives up.
      if (result == ERROR_MORE_DATA) continue;
      if (result != ERROR_SUCCESS) return std::nullopt;
      // The stored text may or may not end in a zero; it ends at the first one.
      value.resize(bytes / sizeof(wchar_t));
      // This second resize cuts at the first embedded zero, after the first one dropped the bytes
      // that were not written.
      value.resize(std::wstring(value.c_str()).size());
      return utf16ToUtf8(std::u16string(value.begin(), value.end()));
    }
    return std::nullopt;
  }
};

}  // namespace

Registry& systemRegistry() {
  static Win32Registry registry;
  return registry;
}

}  // namespace ofc
