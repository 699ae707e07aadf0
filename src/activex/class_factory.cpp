/*
 * Hands out the two class factories: each is a static ClassFactory that forwards CreateInstance to
 * the create function of its class, ControlObject's or PropertyPage's. The factories are never
 * freed. Their AddRef, Release and LockServer lock and unlock the module instead, so a host that
 * holds a factory keeps the library loaded.
 */
#include "activex/class_factory.h"

#include "activex/com_identity.h"
#include "activex/control_object.h"
#include "activex/module_state.h"
#include "activex/property_page.h"

namespace ofc::ax {
namespace {

using Create = HRESULT (*)(IUnknown* outer, REFIID riid, void** object);

class ClassFactory final : public IClassFactory {
 public:
  explicit constexpr ClassFactory(Create create) : create_(create) {}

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
    // A reference holds the module, not the object, so the counts returned are fixed numbers
    // rather than a count of the static factory's references.
    lockModule();
    return 2;
  }
  STDMETHODIMP_(ULONG) Release() override {
    unlockModule();
    return 1;
  }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    return create_(outer, riid, object);
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    if (lock) {
      lockModule();
    } else {
      unlockModule();
    }
    return S_OK;
  }

 private:
  Create create_;
};

}  // namespace

IClassFactory* classFactory(REFCLSID classId) {
  static ClassFactory control(&ControlObject::create);
  static ClassFactory page(&PropertyPage::create);
  if (classId == kControlClassId) return &control;
  if (classId == kPropertyPageClassId) return &page;
  return nullptr;
}

}  // namespace ofc::ax
