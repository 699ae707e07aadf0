// The control's property page, "General": dialog 200 of the module, with the caption of string
// 200. It shows the dialog and exchanges no data with the controls it is given.
#pragma once

#include <ocidl.h>

namespace ofc::ax {

class PropertyPage final : public IPropertyPage {
 public:
  // A new page, asked for `riid`; CLASS_E_NOAGGREGATION with an outer object.
  static HRESULT create(IUnknown* outer, REFIID riid, void** object);

  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP SetPageSite(IPropertyPageSite* site) override;
  STDMETHODIMP Activate(HWND parent, LPCRECT position, BOOL modal) override;
  STDMETHODIMP Deactivate() override;
  STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override;
  STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override;
  STDMETHODIMP Show(UINT command) override;
  STDMETHODIMP Move(LPCRECT position) override;
  STDMETHODIMP IsPageDirty() override;
  STDMETHODIMP Apply() override;
  STDMETHODIMP Help(LPCOLESTR folder) override;
  STDMETHODIMP TranslateAccelerator(MSG* message) override;

 private:
  PropertyPage();
  ~PropertyPage();

  LONG references_ = 1;
  IPropertyPageSite* site_ = nullptr;
  HWND dialog_ = nullptr;
};

}  // namespace ofc::ax
