/*
 * Implements the site and the property bag that the ActiveX driver hands to the control. The site
 * gives out its window and fixed place, and records in-place activation in active_. It serves the
 * page's browser and document objects only after setPageAddress has made them. PageParameters
 * answers each Read from its map as text, converted to the type the control asks for.
 */
#include "activex_container.h"

#include <shlguid.h>

#include "page_objects.h"

namespace ofc {

ContainerSite::~ContainerSite() {
  if (browser_) browser_->Release();
  if (document_) document_->Release();
}

// Each call drops the objects of the previous address before making new ones, so the site holds at
// most one browser and one document; the destructor releases the last pair.
void ContainerSite::setPageAddress(const std::wstring& url) {
  if (browser_) browser_->Release();
  if (document_) document_->Release();
  browser_ = ofcNewPageBrowser(url.c_str());
  document_ = ofcNewPageDocument(url.c_str());
}

STDMETHODIMP ContainerSite::QueryService(REFGUID service, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (service != SID_SWebBrowserApp || !browser_) return E_NOINTERFACE;
  return browser_->QueryInterface(riid, object);
}

STDMETHODIMP ContainerSite::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  // IServiceProvider is offered only once a page address has given a browser, so without one a
  // control finds no service provider at all.
  if (riid == IID_IUnknown || riid == IID_IOleClientSite) {
    *object = static_cast<IOleClientSite*>(this);
  } else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite) {
    *object = static_cast<IOleInPlaceSite*>(this);
  } else if (riid == IID_IServiceProvider && browser_) {
    *object = static_cast<IServiceProvider*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  return S_OK;
}

STDMETHODIMP ContainerSite::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker) *moniker = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP ContainerSite::GetContainer(IOleContainer** container) {
  if (!container) return E_POINTER;
  *container = nullptr;
  if (!document_) return E_NOINTERFACE;
  return document_->QueryInterface(IID_IOleContainer, reinterpret_cast<void**>(container));
}

STDMETHODIMP ContainerSite::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = window_;
  return window_ ? S_OK : E_FAIL;
}

STDMETHODIMP ContainerSite::OnInPlaceActivate() {
  active_ = true;
  return S_OK;
}

STDMETHODIMP ContainerSite::GetWindowContext(IOleInPlaceFrame** frame,
                                             IOleInPlaceUIWindow** document, LPRECT position,
                                             LPRECT clip, LPOLEINPLACEFRAMEINFO) {
  if (!frame || !document || !position || !clip) return E_POINTER;
  // The host has no menus or tool bars to share.
  *frame = nullptr;
  *document = nullptr;
  *position = place_;
  *clip = place_;
  return S_OK;
}

STDMETHODIMP ContainerSite::OnInPlaceDeactivate() {
  active_ = false;
  return S_OK;
}

STDMETHODIMP PageParameters::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid != IID_IUnknown && riid != IID_IPropertyBag) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = this;
  return S_OK;
}

STDMETHODIMP PageParameters::Read(LPCOLESTR name, VARIANT* value, IErrorLog*) {
  if (!name || !value) return E_POINTER;
  const auto found = values_.find(name);
  if (found == values_.end()) return E_INVALIDARG;
  // The requested type is read before VariantInit resets value; a stored "5" asked for as VT_I4
  // comes back as the integer 5, while VT_EMPTY or VT_BSTR gets the text itself, whose BSTR the
  // caller then owns.
  const VARTYPE wanted = V_VT(value);
  VARIANT text;
  VariantInit(&text);
  V_VT(&text) = VT_BSTR;
  V_BSTR(&text) = SysAllocStringLen(found->second.data(), static_cast<UINT>(found->second.size()));
  if (!V_BSTR(&text)) return E_OUTOFMEMORY;
  VariantInit(value);
  HRESULT hr = S_OK;
  if (wanted == VT_EMPTY || wanted == VT_BSTR) {
    *value = text;
  } else {
    // On a failed conversion the error is returned and the text is freed all the same.
    hr = VariantChangeType(value, &text, 0, wanted);
    VariantClear(&text);
  }
  return hr;
}

}  // namespace ofc
