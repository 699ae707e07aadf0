// The library's exports: the class factories of the control and its property page, whether the
// library may be unloaded, and self-registration, exported by the names of the .def file. No
// exception leaves them.
#include <windows.h>

#include "activex/class_factory.h"
#include "activex/module_state.h"
#include "activex/registration.h"

STDAPI DllGetClassObject(REFCLSID classId, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  IClassFactory* factory = ofc::ax::classFactory(classId);
  if (!factory) return CLASS_E_CLASSNOTAVAILABLE;
  return factory->QueryInterface(riid, object);
}

STDAPI DllCanUnloadNow() {
  return ofc::ax::moduleInUse() ? S_FALSE : S_OK;
}

STDAPI DllRegisterServer() {
  try {
    return ofc::ax::registerServer();
  } catch (...) {
    return ofc::ax::kClassFailure;
  }
}

STDAPI DllUnregisterServer() {
  try {
    return ofc::ax::unregisterServer();
  } catch (...) {
    return ofc::ax::kClassFailure;
  }
}
