// The control's registration keys under HKEY_CLASSES_ROOT as the control's own removal and the
// setup program's uninstallation both remove them, from the one identity the IDL gives (class
// ids, ProgID, type library id and version): the type library's registration, the control's
// class and ProgID keys and the property page's class key. It also works when the control's file
// is gone, when the type library's registration cannot be read from the file any more.
#pragma once

#include <string>

namespace ofc::ax {

enum class KeysRemoval { kRemoved, kTypeLibraryLeft, kClassKeysLeft };

// Removes the keys; those already gone are no failure.
KeysRemoval removeRegistrationKeys();
// The file the control's class names as its server; empty when the class is not registered.
std::wstring registeredServer();

}  // namespace ofc::ax
