#include "activex/control_object.h"

#include <new>

#include "activex/com_identity.h"
#include "activex/dispatch_table.h"
#include "activex/module_state.h"
#include "activex/object_safety.h"

namespace ofc::ax {
namespace {

// The persistence version 1.0 that the control writes and reads first.
constexpr LONG kPersistenceVersion = 0x00010000;
// A new control's extent: 100 x 50 pixels at 96 dots per inch, in HIMETRIC.
constexpr LONG kDefaultWidth = 2646;
constexpr LONG kDefaultHeight = 1323;

// A property of the bag coerced to `type`; false when the bag has none in that form.
bool readProperty(IPropertyBag* bag, const wchar_t* name, VARTYPE type, IErrorLog* errors,
                  VARIANT& value) {
  VariantInit(&value);
  V_VT(&value) = type;
  if (FAILED(bag->Read(name, &value, errors))) {
    VariantInit(&value);
    return false;
  }
  if (V_VT(&value) == type) return true;
  VARIANT read = value;
  VariantInit(&value);
  const HRESULT hr = VariantChangeType(&value, &read, 0, type);
  VariantClear(&read);
  return SUCCEEDED(hr);
}

HRESULT writeNumber(IPropertyBag* bag, const wchar_t* name, LONG number) {
  VARIANT value;
  VariantInit(&value);
  V_VT(&value) = VT_I4;
  V_I4(&value) = number;
  return bag->Write(name, &value);
}

}  // namespace

ControlObject::ControlObject() : control_(processState()), extent_{kDefaultWidth, kDefaultHeight} {
  lockModule();
}

ControlObject::~ControlObject() {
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
  const HRESULT hr = control->QueryInterface(riid, object);
  control->Release();
  return hr;
}

STDMETHODIMP ControlObject::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IDispatch || riid == kDispatchId) {
    *object = static_cast<IDispatch*>(this);
  } else if (riid == IID_IProvideClassInfo || riid == IID_IProvideClassInfo2) {
    *object = static_cast<IProvideClassInfo2*>(this);
  } else if (riid == IID_IPersist || riid == IID_IPersistPropertyBag) {
    *object = static_cast<IPersistPropertyBag*>(this);
  } else if (riid == IID_IObjectSafety) {
    *object = static_cast<IObjectSafety*>(this);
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
  info->Release();
  return hr;
}

STDMETHODIMP ControlObject::Invoke(DISPID dispid, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argumentError) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  return invokeMember(control_, dispid, flags, params, result, exception, argumentError);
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

STDMETHODIMP ControlObject::GetClassID(CLSID* id) {
  if (!id) return E_POINTER;
  *id = kControlClassId;
  return S_OK;
}

STDMETHODIMP ControlObject::InitNew() {
  try {
    control_.setDoMain(std::u16string());
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  extent_ = {kDefaultWidth, kDefaultHeight};
  return S_OK;
}

STDMETHODIMP ControlObject::Load(IPropertyBag* bag, IErrorLog* errors) {
  if (!bag) return E_POINTER;
  // A page's <param> elements name only what they set: the rest keeps its default.
  VARIANT value;
  if (readProperty(bag, L"_ExtentX", VT_I4, errors, value)) extent_.cx = V_I4(&value);
  if (readProperty(bag, L"_ExtentY", VT_I4, errors, value)) extent_.cy = V_I4(&value);
  try {
    std::u16string domain;
    if (readProperty(bag, L"DoMain", VT_BSTR, errors, value)) {
      domain = bstrText(V_BSTR(&value));
      VariantClear(&value);
    }
    control_.setDoMain(domain);
  } catch (...) {
    VariantClear(&value);
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

STDMETHODIMP ControlObject::Save(IPropertyBag* bag, BOOL, BOOL) {
  if (!bag) return E_POINTER;
  HRESULT hr = writeNumber(bag, L"_Version", kPersistenceVersion);
  if (SUCCEEDED(hr)) hr = writeNumber(bag, L"_ExtentX", extent_.cx);
  if (SUCCEEDED(hr)) hr = writeNumber(bag, L"_ExtentY", extent_.cy);
  if (SUCCEEDED(hr)) hr = writeNumber(bag, L"_StockProps", 0);
  if (FAILED(hr)) return hr;
  VARIANT domain;
  VariantInit(&domain);
  try {
    V_BSTR(&domain) = newBstr(control_.DoMain());
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  if (!V_BSTR(&domain)) return E_OUTOFMEMORY;
  V_VT(&domain) = VT_BSTR;
  hr = bag->Write(L"DoMain", &domain);
  VariantClear(&domain);
  return hr;
}

STDMETHODIMP ControlObject::GetInterfaceSafetyOptions(REFIID riid, DWORD* supported,
                                                      DWORD* enabled) {
  IUnknown* asked = nullptr;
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

}  // namespace ofc::ax
