// The control's side of OLE embedding: the client site, verbs and in-place activation (which
// creates the control's window), the Properties verb, the extent, drawing for the container, and
// the control and in-place interfaces a container calls while the control is active.
#include <olectl.h>

#include "activex/com_identity.h"
#include "activex/control_object.h"

namespace ofc::ax {

// Runs once per activation: while the window exists, a second call returns S_OK without asking the
// site again. The client site must be set first, by SetClientSite or DoVerb, and it must offer
// IOleInPlaceSite.
HRESULT ControlObject::activateInPlace(HWND parent, LPCRECT position) {
  if (window_.handle()) return S_OK;
  if (!clientSite_) return E_UNEXPECTED;
  IOleInPlaceSite* site = nullptr;
  if (FAILED(clientSite_->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&site)))) {
    return E_NOINTERFACE;
  }
  // Activation proceeds only when CanInPlaceActivate answers exactly S_OK, so S_FALSE also ends
  // here. OnInPlaceActivate is sent before the window exists, and every later failure undoes it
  // with OnInPlaceDeactivate.
  if (site->CanInPlaceActivate() != S_OK || FAILED(site->OnInPlaceActivate())) {
    site->Release();
    return E_FAIL;
  }
  HWND container = parent;
  // The site's window is preferred as the parent; the verb's parent is used when the site gives
  // none.
  if (FAILED(site->GetWindow(&container)) && !container) container = parent;
  // The verb's rectangle is the default position, and GetWindowContext may overwrite `where` with
  // the site's own rectangle.
  RECT where = position ? *position : RECT{0, 0, 0, 0};
  IOleInPlaceFrame* frame = nullptr;
  IOleInPlaceUIWindow* document = nullptr;
  RECT clip = {};
  OLEINPLACEFRAMEINFO frameInfo = {};
  frameInfo.cb = sizeof(frameInfo);
  if (SUCCEEDED(site->GetWindowContext(&frame, &document, &where, &clip, &frameInfo))) {
    // Only the position is taken from the window context, so the frame and document references are
    // released at once.
    if (frame) frame->Release();
    if (document) document->Release();
  }
  // The control's onWindowCreated runs inside WM_CREATE, before create returns.
  if (!container || !window_.create(container, where, [this] { control_.onWindowCreated(); })) {
    site->OnInPlaceDeactivate();
    site->Release();
    return E_FAIL;
  }
  inPlaceSite_ = site;
  return S_OK;
}

// Opens the modal property frame over the pages GetPages lists, with the control as the one object
// they edit.
HRESULT ControlObject::showProperties(HWND owner) {
  CAUUID pages = {};
  const HRESULT listed = GetPages(&pages);
  if (FAILED(listed)) return listed;
  IUnknown* objects[] = {static_cast<IDispatch*>(this)};
  // Without a window from the container, the frame belongs to whatever holds the control's own.
  if (!owner && window_.handle()) owner = GetParent(window_.handle());
  const HRESULT hr = OleCreatePropertyFrame(owner, 0, 0, kControlTypeName, 1, objects, pages.cElems,
                                            pages.pElems, LOCALE_USER_DEFAULT, 0, nullptr);
  // The page array is task memory owned by the caller of GetPages, freed whether or not the frame
  // opened.
  CoTaskMemFree(pages.pElems);
  return hr;
}

// The new site is AddRef'ed before the old one is released, so setting the same site again cannot
// drop its last reference; null clears the site.
STDMETHODIMP ControlObject::SetClientSite(IOleClientSite* site) {
  if (site) site->AddRef();
  if (clientSite_) clientSite_->Release();
  clientSite_ = site;
  return S_OK;
}

STDMETHODIMP ControlObject::GetClientSite(IOleClientSite** site) {
  if (!site) return E_POINTER;
  *site = clientSite_;
  if (clientSite_) clientSite_->AddRef();
  return S_OK;
}

STDMETHODIMP ControlObject::SetHostNames(LPCOLESTR, LPCOLESTR) {
  return S_OK;
}

STDMETHODIMP ControlObject::Close(DWORD) {
  return InPlaceDeactivate();
}

STDMETHODIMP ControlObject::SetMoniker(DWORD, IMoniker*) {
  return E_NOTIMPL;
}

STDMETHODIMP ControlObject::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker) *moniker = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP ControlObject::InitFromData(IDataObject*, BOOL, DWORD) {
  return E_NOTIMPL;
}

STDMETHODIMP ControlObject::GetClipboardData(DWORD, IDataObject** data) {
  if (data) *data = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP ControlObject::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent,
                                   LPCRECT position) {
  // A site passed to DoVerb is taken only when none is set, so it never replaces one from
  // SetClientSite.
  if (site && !clientSite_) SetClientSite(site);
  switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE:
      // All four activating verbs lead to the same in-place activation; UI activation adds no
      // step.
      return activateInPlace(parent, position);
    case OLEIVERB_HIDE:
      // Hiding keeps the window and the in-place site; nothing is deactivated.
      if (window_.handle()) ShowWindow(window_.handle(), SW_HIDE);
      return S_OK;
    case OLEIVERB_PROPERTIES:
      return showProperties(parent);
    default:
      // Other negative (standard) verbs are not implemented; a non-negative verb the control lacks
      // gets OLEOBJ_S_INVALIDVERB.
      return verb < 0 ? E_NOTIMPL : OLEOBJ_S_INVALIDVERB;
  }
}

STDMETHODIMP ControlObject::EnumVerbs(IEnumOLEVERB** verbs) {
  if (verbs) *verbs = nullptr;
  return OLE_S_USEREG;
}

STDMETHODIMP ControlObject::Update() {
  return S_OK;
}

STDMETHODIMP ControlObject::IsUpToDate() {
  return S_OK;
}

STDMETHODIMP ControlObject::GetUserClassID(CLSID* id) {
  if (!id) return E_POINTER;
  *id = kControlClassId;
  return S_OK;
}

STDMETHODIMP ControlObject::GetUserType(DWORD, LPOLESTR* name) {
  if (name) *name = nullptr;
  return OLE_S_USEREG;
}

STDMETHODIMP ControlObject::SetExtent(DWORD aspect, SIZEL* size) {
  // Only the content aspect has an extent, and it is stored in the units the container passes.
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!size) return E_POINTER;
  extent_ = *size;
  return S_OK;
}

STDMETHODIMP ControlObject::GetExtent(DWORD aspect, SIZEL* size) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!size) return E_POINTER;
  *size = extent_;
  return S_OK;
}

STDMETHODIMP ControlObject::Advise(IAdviseSink*, DWORD* connection) {
  if (connection) *connection = 0;
  // No data advise sinks are kept, so there is never a connection to remove.
  return OLE_E_ADVISENOTSUPPORTED;
}

STDMETHODIMP ControlObject::Unadvise(DWORD) {
  return OLE_E_NOCONNECTION;
}

STDMETHODIMP ControlObject::EnumAdvise(IEnumSTATDATA** advises) {
  if (advises) *advises = nullptr;
  return OLE_E_ADVISENOTSUPPORTED;
}

STDMETHODIMP ControlObject::GetMiscStatus(DWORD, DWORD* status) {
  if (!status) return E_POINTER;
  *status = kMiscStatus;
  return S_OK;
}

STDMETHODIMP ControlObject::SetColorScheme(LOGPALETTE*) {
  return E_NOTIMPL;
}

STDMETHODIMP ControlObject::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = window_.handle();
  // Answers only while in-place active; before activation and after deactivation the handle is
  // null and the call fails.
  return *window ? S_OK : E_FAIL;
}

STDMETHODIMP ControlObject::ContextSensitiveHelp(BOOL) {
  return E_NOTIMPL;
}

// The window goes first. inPlaceSite_ is cleared before OnInPlaceDeactivate, so a call back from
// the site finds nothing left to deactivate, and a repeated call only returns S_OK.
STDMETHODIMP ControlObject::InPlaceDeactivate() {
  window_.destroy();
  if (inPlaceSite_) {
    IOleInPlaceSite* site = inPlaceSite_;
    inPlaceSite_ = nullptr;
    site->OnInPlaceDeactivate();
    site->Release();
  }
  return S_OK;
}

STDMETHODIMP ControlObject::UIDeactivate() {
  return S_OK;
}

// Only the position is used, not the clip rectangle; before activation move does nothing.
STDMETHODIMP ControlObject::SetObjectRects(LPCRECT position, LPCRECT) {
  if (!position) return E_POINTER;
  window_.move(*position);
  return S_OK;
}

STDMETHODIMP ControlObject::ReactivateAndUndo() {
  return E_NOTIMPL;
}

STDMETHODIMP ControlObject::TranslateAccelerator(LPMSG) {
  return S_FALSE;
}

STDMETHODIMP ControlObject::OnFrameWindowActivate(BOOL) {
  return S_OK;
}

STDMETHODIMP ControlObject::OnDocWindowActivate(BOOL) {
  return S_OK;
}

STDMETHODIMP ControlObject::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) {
  return S_OK;
}

STDMETHODIMP ControlObject::EnableModeless(BOOL) {
  return S_OK;
}

STDMETHODIMP ControlObject::GetControlInfo(CONTROLINFO* info) {
  if (!info) return E_POINTER;
  info->hAccel = nullptr;
  info->cAccel = 0;
  info->dwFlags = 0;
  return S_OK;
}

STDMETHODIMP ControlObject::OnMnemonic(MSG*) {
  return E_NOTIMPL;
}

STDMETHODIMP ControlObject::OnAmbientPropertyChange(DISPID) {
  return S_OK;
}

STDMETHODIMP ControlObject::FreezeEvents(BOOL) {
  return S_OK;
}

// Draws the same picture as the window's WM_PAINT into the container's device context; the target
// device, the information context and the continue callback are ignored.
STDMETHODIMP ControlObject::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC drawDc,
                                 LPCRECTL bounds, LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR),
                                 ULONG_PTR) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!drawDc || !bounds) return E_INVALIDARG;
  drawControl(drawDc, RECT{bounds->left, bounds->top, bounds->right, bounds->bottom});
  return S_OK;
}

STDMETHODIMP ControlObject::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC,
                                        LOGPALETTE** colors) {
  if (!colors) return E_POINTER;
  *colors = nullptr;
  return S_FALSE;
}

STDMETHODIMP ControlObject::Freeze(DWORD, LONG, void*, DWORD* freeze) {
  if (freeze) *freeze = 0;
  return E_NOTIMPL;
}

STDMETHODIMP ControlObject::Unfreeze(DWORD) {
  return OLE_E_NOCONNECTION;
}

// Only one view sink is held: a new one replaces the old, with the same AddRef-before-Release
// order as SetClientSite.
STDMETHODIMP ControlObject::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
  if (sink) sink->AddRef();
  if (viewSink_) viewSink_->Release();
  viewSink_ = sink;
  viewAspects_ = aspects;
  viewFlags_ = flags;
  return S_OK;
}

STDMETHODIMP ControlObject::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
  if (aspects) *aspects = viewAspects_;
  if (flags) *flags = viewFlags_;
  if (sink) {
    *sink = viewSink_;
    if (viewSink_) viewSink_->AddRef();
  }
  return S_OK;
}

// IViewObject2's extent is the same content extent IOleObject::GetExtent gives; the index and
// target device are ignored.
STDMETHODIMP ControlObject::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) {
  return GetExtent(aspect, size);
}

}  // namespace ofc::ax
