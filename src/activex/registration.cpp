/*
 * Self-registers the control library. The type library is loaded from the module's own file and
 * registered, then a fixed list of values for the control class, its ProgID and the property page
 * class is written under HKEY_CLASSES_ROOT. Removal is delegated to removeRegistrationKeys, and
 * its outcome is mapped to the self-registration error codes.
 */
#include "activex/registration.h"

#include <oleauto.h>

#include <string>
#include <vector>

#include "activex/com_identity.h"
#include "activex/module_state.h"
#include "activex/registration_keys.h"

namespace ofc::ax {
namespace {

// One value under HKEY_CLASSES_ROOT: a key, a value name (empty for the key's default value)
// and its text.
struct RegistryValue {
  std::wstring key;
  std::wstring name;
  std::wstring text;
};

std::wstring guidText(const GUID& id) {
  wchar_t text[40] = {};
  // 40 characters hold the 38-character braced GUID form and its terminator.
  StringFromGUID2(id, text, 40);
  return text;
}

std::vector<RegistryValue> classValues(const std::wstring& module) {
  const std::wstring control = L"CLSID\\" + guidText(kControlClassId);
  const std::wstring page = L"CLSID\\" + guidText(kPropertyPageClassId);
  const std::wstring progId = kControlProgId;
  // Writing stops at the first failure, so the values listed before it stay written.
  return {
      {progId, L"", kControlTypeName},
      {progId + L"\\CLSID", L"", guidText(kControlClassId)},
      {control, L"", kControlTypeName},
      {control + L"\\ProgID", L"", progId},
      {control + L"\\InprocServer32", L"", module},
      {control + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
      {control + L"\\ToolboxBitmap32", L"", module + L", " + std::to_wstring(kToolboxBitmapId)},
      {control + L"\\MiscStatus", L"", L"0"},
      {control + L"\\MiscStatus\\1", L"", std::to_wstring(kMiscStatus)},
      {control + L"\\Control", L"", L""},
      {control + L"\\TypeLib", L"", guidText(kLibraryId)},
      {control + L"\\Version", L"",
       std::to_wstring(kLibraryMajor) + L"." + std::to_wstring(kLibraryMinor)},
      {page, L"", kPropertyPageTypeName},
      {page + L"\\InprocServer32", L"", module},
  };
}

bool writeValue(const RegistryValue& value) {
  HKEY key = nullptr;
  // RegCreateKeyExW also opens a key that exists, so registering again overwrites the values.
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, value.key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The REG_SZ size is in bytes and includes the terminating NUL; 5 characters give 12 bytes.
  const auto bytes = static_cast<DWORD>((value.text.size() + 1) * sizeof(wchar_t));
  const LONG status =
      RegSetValueExW(key, value.name.empty() ? nullptr : value.name.c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(value.text.c_str()), bytes);
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

}  // namespace

HRESULT registerServer() {
  const std::wstring module = modulePath();
  // Without the module's path nothing can be registered; this case reports the class failure.
  if (module.empty()) return kClassFailure;
  // Registered under the module's own path, as clients are to find it, with the module's
  // folder as its help folder.
  ITypeLib* library = nullptr;
  if (FAILED(LoadTypeLibEx(module.c_str(), REGKIND_NONE, &library))) return kTypeLibraryFailure;
  // RegisterTypeLib takes non-const strings, hence the writable copies.
  std::wstring path = module;
  // The folder is the path up to its last backslash; with no backslash, npos makes substr keep the
  // whole path.
  std::wstring folder = module.substr(0, module.find_last_of(L'\\'));
  const HRESULT registered = RegisterTypeLib(library, path.data(), folder.data());
  // Released before the check, so the library is freed on both outcomes.
  library->Release();
  if (FAILED(registered)) return kTypeLibraryFailure;
  for (const RegistryValue& value : classValues(module)) {
    if (!writeValue(value)) return kClassFailure;
  }
  return S_OK;
}

HRESULT unregisterServer() {
  switch (removeRegistrationKeys()) {
    case KeysRemoval::kRemoved:
      return S_OK;
    case KeysRemoval::kTypeLibraryLeft:
      return kTypeLibraryFailure;
    case KeysRemoval::kClassKeysLeft:
      return kClassFailure;
  }
  // Reached only for a value outside the three enumerators.
  return kClassFailure;
}

}  // namespace ofc::ax
