#include "activex/registration_keys.h"

#include <windows.h>

#include <oleauto.h>

#include "activex/com_identity.h"

namespace ofc::ax {
namespace {

std::wstring guidText(const GUID& id) {
  wchar_t text[40] = {};
  StringFromGUID2(id, text, 40);
  return text;
}

bool removeTree(const std::wstring& name) {
  const LONG status = RegDeleteTreeW(HKEY_CLASSES_ROOT, name.c_str());
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

// What the system's unregistration removes when it can read the type library from its file: the
// library's version key (its id's key too once no other version is left) and the keys of the
// interfaces it registered.
bool removeTypeLibraryKeys() {
  const std::wstring library = L"TypeLib\\" + guidText(kLibraryId);
  const bool removed = removeTree(library + L"\\" + std::to_wstring(kLibraryMajor) + L"." +
                                  std::to_wstring(kLibraryMinor)) &&
                       removeTree(L"Interface\\" + guidText(kDispatchId)) &&
                       removeTree(L"Interface\\" + guidText(kEventsId));
  // Left alone while another version is registered.
  RegDeleteKeyW(HKEY_CLASSES_ROOT, library.c_str());
  return removed;
}

}  // namespace

KeysRemoval removeRegistrationKeys() {
  const HRESULT typeLibrary =
      UnRegisterTypeLib(kLibraryId, kLibraryMajor, kLibraryMinor, kLibraryLocale, SYS_WIN32);
  // TYPE_E_REGISTRYACCESS: nothing registered. Any other failure (the file is gone, so the
  // interfaces cannot be listed from it) leaves the keys to be removed by name.
  if (FAILED(typeLibrary) && typeLibrary != TYPE_E_REGISTRYACCESS && !removeTypeLibraryKeys()) {
    return KeysRemoval::kTypeLibraryLeft;
  }
  const bool removed = removeTree(L"CLSID\\" + guidText(kControlClassId)) &&
                       removeTree(kControlProgId) &&
                       removeTree(L"CLSID\\" + guidText(kPropertyPageClassId));
  return removed ? KeysRemoval::kRemoved : KeysRemoval::kClassKeysLeft;
}

std::wstring registeredServer() {
  wchar_t server[MAX_PATH * 2] = {};
  DWORD size = sizeof(server);
  const std::wstring key = L"CLSID\\" + guidText(kControlClassId) + L"\\InprocServer32";
  if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, server,
                   &size) != ERROR_SUCCESS) {
    return {};
  }
  return server;
}

}  // namespace ofc::ax
