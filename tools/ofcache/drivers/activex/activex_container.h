// The container's side of an embedded control, as the script host's ActiveX driver plays it:
// the client and in-place site of one control in a window of the host's (offering, once a page
// address is set, the page's document as its container and the browser object as a service),
// and the page's <param> elements as a property bag. Objects of the driver's stack: they do not
// count references. Windows only.
#pragma once

#include <windows.h>

#include <ocidl.h>
#include <oleidl.h>

#include <servprov.h>

#include <map>
#include <string>

namespace ofc {

class ContainerSite final : public IOleClientSite, public IOleInPlaceSite, public IServiceProvider {
 public:
  ContainerSite(HWND window, RECT place) : window_(window), place_(place) {}
  ~ContainerSite();
  ContainerSite(const ContainerSite&) = delete;
  ContainerSite& operator=(const ContainerSite&) = delete;

  // The page the control is on, as the browser names it; empty: its address cannot be read.
  void setPageAddress(const std::wstring& url);

  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }

  // IOleClientSite
  STDMETHODIMP SaveObject() override { return S_OK; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override;
  STDMETHODIMP GetContainer(IOleContainer** container) override;
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow, IOleInPlaceSite
  STDMETHODIMP GetWindow(HWND* window) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP CanInPlaceActivate() override { return window_ ? S_OK : S_FALSE; }
  STDMETHODIMP OnInPlaceActivate() override;
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO info) override;
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override;
  STDMETHODIMP DiscardUndoState() override { return S_OK; }
  STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

  // IServiceProvider: the browser object, as SID_SWebBrowserApp.
  STDMETHODIMP QueryService(REFGUID service, REFIID riid, void** object) override;

  bool active() const { return active_; }

 private:
  HWND window_;
  RECT place_;
  bool active_ = false;
  IUnknown* browser_ = nullptr;
  IUnknown* document_ = nullptr;
};

// Names to texts, read as the control asks for them; a name the page lacks is E_INVALIDARG.
class PageParameters final : public IPropertyBag {
 public:
  void set(const std::wstring& name, const std::wstring& value) { values_[name] = value; }

  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog* errors) override;
  STDMETHODIMP Write(LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }

 private:
  std::map<std::wstring, std::wstring> values_;
};

}  // namespace ofc
