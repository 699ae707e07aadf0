// The control object: one CacheControl behind the interfaces script hosts and containers ask a
// control for. IDispatch (names through the embedded type library, calls through the dispatch
// table), IProvideClassInfo2, IPersistPropertyBag (the persistence version, the extent and
// DoMain, as a page's <param> elements give them) and IObjectSafety. Each live object holds the
// module. Apartment-threaded: every call comes on its creator's thread.
#pragma once

#include <objsafe.h>
#include <ocidl.h>

#include "script/control_methods.h"

namespace ofc::ax {

class ControlObject final : public IDispatch,
                            public IProvideClassInfo2,
                            public IPersistPropertyBag,
                            public IObjectSafety {
 public:
  // A new control, asked for `riid`; CLASS_E_NOAGGREGATION with an outer object.
  static HRESULT create(IUnknown* outer, REFIID riid, void** object);

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IDispatch
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                             DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID dispid, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

  // IProvideClassInfo2
  STDMETHODIMP GetClassInfo(ITypeInfo** info) override;
  STDMETHODIMP GetGUID(DWORD kind, GUID* id) override;

  // IPersistPropertyBag
  STDMETHODIMP GetClassID(CLSID* id) override;
  STDMETHODIMP InitNew() override;
  STDMETHODIMP Load(IPropertyBag* bag, IErrorLog* errors) override;
  STDMETHODIMP Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) override;

  // IObjectSafety
  STDMETHODIMP GetInterfaceSafetyOptions(REFIID riid, DWORD* supported, DWORD* enabled) override;
  STDMETHODIMP SetInterfaceSafetyOptions(REFIID riid, DWORD mask, DWORD enabled) override;

 private:
  ControlObject();
  ~ControlObject();

  LONG references_ = 1;
  CacheControl control_;
  SIZEL extent_;  // HIMETRIC
};

}  // namespace ofc::ax
