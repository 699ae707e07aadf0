// Self-registration of the control library: the type library of the module's TYPELIB 1
// resource, then the keys of the control class, its ProgID and the property page class under
// HKEY_CLASSES_ROOT, written here rather than by a registrar of another library. Registering
// again rewrites the same keys. Failures answer SELFREG_E_TYPELIB or SELFREG_E_CLASS.
#pragma once

#include <windows.h>

namespace ofc::ax {

constexpr HRESULT kTypeLibraryFailure = static_cast<HRESULT>(0x80040200);  // SELFREG_E_TYPELIB
constexpr HRESULT kClassFailure = static_cast<HRESULT>(0x80040201);        // SELFREG_E_CLASS

HRESULT registerServer();
// Removes the type library's registration, the control's class and ProgID keys and the page's
// class key. Keys that are already gone are no failure.
HRESULT unregisterServer();

}  // namespace ofc::ax
