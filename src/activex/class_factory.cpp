#include "activex/class_factory.h"

#include "activex/control_object.h"
#include "activex/module_state.h"

namespace ofc::ax {
namespace {

class ControlFactory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid != IID_IUnknown && riid != IID_IClassFactory) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = this;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override {
    lockModule();
    return 2;
  }
  STDMETHODIMP_(ULONG) Release() override {
    unlockModule();
    return 1;
  }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    return ControlObject::create(outer, riid, object);
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    if (lock) {
      lockModule();
    } else {
      unlockModule();
    }
    return S_OK;
  }
};

}  // namespace

IClassFactory& controlFactory() {
  static ControlFactory factory;
  return factory;
}

}  // namespace ofc::ax
