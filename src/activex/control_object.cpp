/*
 * Implements the control object's IUnknown, IDispatch, class info, safety, site, connection point
 * and property page interfaces over one ControlMethods. Script calls reach invokeMember on
 * control_ through Invoke, and names and type info come from typeInfoOf. The constructor locks the
 * module and gives control_ a source for the page's site. That source reads clientSite_ and
 * objectSite_ each time it runs, so it follows later site changes. The destructor releases the
 * sites and sink it holds, then unlocks the module.
 */
#include "activex/control_object.h"

#include <olectl.h>

#include <new>

#include "activex/com_identity.h"
#include "activex/connection_point.h"
#include "activex/dispatch_table.h"
#include "activex/module_state.h"
#include "activex/object_safety.h"
#include "activex/page_address.h"

namespace ofc::ax {

ControlObject::ControlObject()
    : control_(processState()),
      extent_{kDefaultWidth, kDefaultHeight},
      offersObjectSite_(control_.siteLockConfigured()) {
  lockModule();
  control_.setPageSiteSource([this] {
    // The client site wins when both sites are set; when neither is set, pageSiteOf gets null.
    return pageSiteOf(clientSite_ ? static_cast<IUnknown*>(clientSite_) : objectSite_);
  });
}

ControlObject::~ControlObject() {
  window_.destroy();
  if (inPlaceSite_) inPlaceSite_->Release();
  if (clientSite_) clientSite_->Release();
  if (objectSite_) objectSite_->Release();
  if (viewSink_) viewSink_->Release();
  unlockModule();
}

HRESULT ControlObject::create(IUnknown* outer, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  ControlObject* control = nullptr;
  try {
    control = new ControlObject();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
  // The new object starts with one reference. QueryInterface adds the caller's reference and
  // Release drops the creation's, so success leaves a count of 1 owned by the caller. On failure
  // the count falls from 1 to 0 and the object is deleted.
  const HRESULT hr = control->QueryInterface(riid, object);
  control->Release();
  return hr;
}

STDMETHODIMP ControlObject::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  // Each interface is returned through its own base cast, so the pointer carries that interface's
  // vtable. IPersist is answered by the IPersistPropertyBag base, and IObjectWithSite is answered
  // only when offersObjectSite_ is set.
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == kDispatchId) {
    *object = static_cast<IDispatch*>(this);
  } else if (riid == IID_IProvideClassInfo || riid == IID_IProvideClassInfo2) {
    *object = static_cast<IProvideClassInfo2*>(this);
  } else if (riid == IID_IPersist || riid == IID_IPersistPropertyBag) {
    *object = static_cast<IPersistPropertyBag*>(this);
  } else if (riid == IID_IPersistStreamInit) {
    *object = static_cast<IPersistStreamInit*>(this);
  } else if (riid == IID_IObjectSafety) {
    *object = static_cast<IObjectSafety*>(this);
  } else if (riid == IID_IObjectWithSite && offersObjectSite_) {
    *object = static_cast<IObjectWithSite*>(this);
  } else if (riid == IID_ISpecifyPropertyPages) {
    *object = static_cast<ISpecifyPropertyPages*>(this);
  } else if (riid == IID_IConnectionPointContainer) {
    *object = static_cast<IConnectionPointContainer*>(this);
  } else if (riid == IID_IOleObject) {
    *object = static_cast<IOleObject*>(this);
  } else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject) {
    *object = static_cast<IOleInPlaceObject*>(this);
  } else if (riid == IID_IOleInPlaceActiveObject) {
    *object = static_cast<IOleInPlaceActiveObject*>(this);
  } else if (riid == IID_IOleControl) {
    *object = static_cast<IOleControl*>(this);
  } else if (riid == IID_IViewObject || riid == IID_IViewObject2) {
    *object = static_cast<IViewObject2*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) ControlObject::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&references_));
}

STDMETHODIMP_(ULONG) ControlObject::Release() {
  const LONG left = InterlockedDecrement(&references_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

STDMETHODIMP ControlObject::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

STDMETHODIMP ControlObject::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  // The dispatch interface is the only type info offered: index 0, in any locale.
  if (index != 0) return DISP_E_BADINDEX;
  *info = typeInfoOf(kDispatchId);
  return *info ? S_OK : TYPE_E_CANTLOADLIBRARY;
}

STDMETHODIMP ControlObject::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  ITypeInfo* info = typeInfoOf(kDispatchId);
  if (!info) return TYPE_E_CANTLOADLIBRARY;
  const HRESULT hr = info->GetIDsOfNames(names, count, ids);
  // typeInfoOf hands over a reference, which is released here after the lookup; GetTypeInfo passes
  // its reference on to the caller instead.
  info->Release();
  return hr;
}

STDMETHODIMP ControlObject::Invoke(DISPID dispid, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argumentError) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  const HRESULT hr =
      invokeMember(control_, dispid, flags, params, result, exception, argumentError);
  // A DoMain write marks the control as modified, for its container to save.
  if (SUCCEEDED(hr) && (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) &&
      isProperty(dispid)) {
    dirty_ = true;
  }
  return hr;
}

STDMETHODIMP ControlObject::GetClassInfo(ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = typeInfoOf(kControlClassId);
  return *info ? S_OK : TYPE_E_CANTLOADLIBRARY;
}

STDMETHODIMP ControlObject::GetGUID(DWORD kind, GUID* id) {
  if (!id) return E_POINTER;
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
    *id = GUID_NULL;
    return E_INVALIDARG;
  }
  *id = kEventsId;
  return S_OK;
}

STDMETHODIMP ControlObject::GetInterfaceSafetyOptions(REFIID riid, DWORD* supported,
                                                      DWORD* enabled) {
  IUnknown* asked = nullptr;
  // The interface is probed through QueryInterface so that the safety answer matches what this
  // object offers, including the site-lock's effect on IObjectWithSite. The probe's reference is
  // dropped at once.
  const HRESULT has = QueryInterface(riid, reinterpret_cast<void**>(&asked));
  if (asked) asked->Release();
  return safetyOptions(has, supported, enabled);
}

STDMETHODIMP ControlObject::SetInterfaceSafetyOptions(REFIID riid, DWORD mask, DWORD enabled) {
  IUnknown* asked = nullptr;
  const HRESULT has = QueryInterface(riid, reinterpret_cast<void**>(&asked));
  if (asked) asked->Release();
  return setSafetyOptions(has, mask, enabled);
}

STDMETHODIMP ControlObject::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (points) *points = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP ControlObject::FindConnectionPoint(REFIID riid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  if (riid != kEventsId) return CONNECT_E_NOCONNECTION;
  *point = EventConnectionPoint::create(this);
  return *point ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP ControlObject::GetPages(CAUUID* pages) {
  if (!pages) return E_POINTER;
  // The caller frees the array with CoTaskMemFree; if the allocation fails, cElems is 0 and pElems
  // is null.
  pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
  pages->cElems = pages->pElems ? 1 : 0;
  if (!pages->pElems) return E_OUTOFMEMORY;
  pages->pElems[0] = kPropertyPageClassId;
  return S_OK;
}

STDMETHODIMP ControlObject::SetSite(IUnknown* site) {
  // The new site gains its reference before the old one is released, so setting the same site
  // again never drops its count to zero in between.
  if (site) site->AddRef();
  if (objectSite_) objectSite_->Release();
  objectSite_ = site;
  return S_OK;
}

STDMETHODIMP ControlObject::GetSite(REFIID riid, void** site) {
  if (!site) return E_POINTER;
  *site = nullptr;
  // Without a site given through SetSite, the call returns E_FAIL with a null result.
  return objectSite_ ? objectSite_->QueryInterface(riid, site) : E_FAIL;
}

}  // namespace ofc::ax
