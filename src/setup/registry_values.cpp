/*
 * Writes text values into the registry through the narrow interfaces. SetRegString opens the key
 * for setting values and creates it when that open fails. It then stores the ANSI-converted text
 * as REG_SZ. RegisterPluginPath feeds it the Mozilla plug-in key and value name under
 * HKEY_CURRENT_USER.
 */
#include "setup/registry_values.h"

#include "setup/ansi_text.h"
#include "setup/pending_events.h"

namespace setup {

bool SetRegString(HKEY root, const std::wstring& subkey, const std::wstring& name,
                  const std::wstring& text) {
  const std::string keyPath = toAnsi(subkey);
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, keyPath.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
    HKEY created = nullptr;
    // The created handle only brings the key into being and is closed at once; the key is reopened
    // below with KEY_SET_VALUE, so a failed create shows up as a failed second open.
    if (RegCreateKeyA(root, keyPath.c_str(), &created) == ERROR_SUCCESS) RegCloseKey(created);
    runPendingEvents();
    if (RegOpenKeyExA(root, keyPath.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
      return false;
    }
  }
  const std::string value = toAnsi(text);
  // The size counts the terminating NUL that REG_SZ data carries: a 4-byte ANSI text is stored as
  // 5 bytes.
  const LONG written = RegSetValueExA(key, toAnsi(name).c_str(), 0, REG_SZ,
                                      reinterpret_cast<const BYTE*>(value.c_str()),
                                      static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
  return written == ERROR_SUCCESS;
}

void RegisterPluginPath(const std::wstring& path) {
  // The narrow constants are widened here only to be narrowed again inside SetRegString, and its
  // result is dropped.
  SetRegString(HKEY_CURRENT_USER, fromAnsi(kMozillaPluginKey), fromAnsi(kMozillaPluginValue), path);
}

}  // namespace setup
