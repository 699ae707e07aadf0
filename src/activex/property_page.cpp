/*
 * A COM property page that shows one dialog resource and keeps nothing for the objects it is
 * given. create hands the page out through QueryInterface, and the creator's reference is dropped
 * afterwards. Activate creates the dialog under the host's window, Show and Move act on it, and
 * Deactivate or destruction destroys it. Each page holds the module lock for its whole lifetime.
 */
#include "activex/property_page.h"

#include <new>

#include "activex/module_state.h"

namespace ofc::ax {
namespace {

constexpr int kDialogId = 200;
constexpr UINT kCaptionId = 200;

// Returns TRUE only for WM_INITDIALOG, so the system sets the default focus; every other message
// gets the default dialog handling.
INT_PTR CALLBACK dialogProcedure(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

// The dialog's size in pixels, as its template's dialog units come out in its font.
SIZE dialogSize() {
  SIZE size = {0, 0};
  // A probe dialog is created and destroyed at once only to measure it; if the template does not
  // load, the size stays 0 by 0.
  HWND probe = CreateDialogParamW(moduleHandle(), MAKEINTRESOURCEW(kDialogId), GetDesktopWindow(),
                                  dialogProcedure, 0);
  if (!probe) return size;
  RECT bounds = {};
  GetWindowRect(probe, &bounds);
  DestroyWindow(probe);
  size.cx = bounds.right - bounds.left;
  size.cy = bounds.bottom - bounds.top;
  return size;
}

LPOLESTR taskString(const wchar_t* text, int length) {
  // Allocated with CoTaskMemAlloc because the receiver of PROPPAGEINFO frees its strings with
  // CoTaskMemFree; two bytes per character plus the terminator, so length 7 takes 16 bytes.
  auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((static_cast<size_t>(length) + 1) * 2));
  if (!copy) return nullptr;
  for (int i = 0; i < length; ++i) copy[i] = text[i];
  copy[length] = L'\0';
  return copy;
}

}  // namespace

PropertyPage::PropertyPage() {
  // Paired with unlockModule in the destructor, so the module stays loaded while any page exists.
  lockModule();
}

PropertyPage::~PropertyPage() {
  if (dialog_) DestroyWindow(dialog_);
  if (site_) site_->Release();
  unlockModule();
}

HRESULT PropertyPage::create(IUnknown* outer, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  // references_ starts at 1. QueryInterface adds one, and the Release below drops the creator's,
  // which leaves the caller as the only owner. When QueryInterface fails, that Release deletes the
  // page.
  PropertyPage* page = new (std::nothrow) PropertyPage();
  if (!page) return E_OUTOFMEMORY;
  const HRESULT hr = page->QueryInterface(riid, object);
  page->Release();
  return hr;
}

STDMETHODIMP PropertyPage::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid != IID_IUnknown && riid != IID_IPropertyPage) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = static_cast<IPropertyPage*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) PropertyPage::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&references_));
}

STDMETHODIMP_(ULONG) PropertyPage::Release() {
  const LONG left = InterlockedDecrement(&references_);
  // Deleting at zero runs the destructor, which destroys the dialog, releases the site and unlocks
  // the module.
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

STDMETHODIMP PropertyPage::SetPageSite(IPropertyPageSite* site) {
  // AddRef comes before Release so that passing the site already held does not free it during the
  // swap; null clears the site.
  if (site) site->AddRef();
  if (site_) site_->Release();
  site_ = site;
  return S_OK;
}

STDMETHODIMP PropertyPage::Activate(HWND parent, LPCRECT position, BOOL) {
  // A second Activate keeps the existing dialog and ignores the new parent and position.
  if (dialog_) return S_OK;
  dialog_ =
      CreateDialogParamW(moduleHandle(), MAKEINTRESOURCEW(kDialogId), parent, dialogProcedure, 0);
  if (!dialog_) return E_FAIL;
  if (position) Move(position);
  return S_OK;
}

STDMETHODIMP PropertyPage::Deactivate() {
  if (dialog_) DestroyWindow(dialog_);
  dialog_ = nullptr;
  return S_OK;
}

STDMETHODIMP PropertyPage::GetPageInfo(PROPPAGEINFO* info) {
  if (!info) return E_POINTER;
  const wchar_t* caption = nullptr;
  // With a buffer size of 0, LoadStringW stores a read-only pointer to the resource text in
  // caption and returns its length; that text is not NUL-terminated, so it is copied by length.
  const int length = LoadStringW(moduleHandle(), kCaptionId, reinterpret_cast<LPWSTR>(&caption), 0);
  info->cb = sizeof(*info);
  info->pszTitle = length > 0 ? taskString(caption, length) : nullptr;
  info->size = dialogSize();
  info->pszDocString = nullptr;
  info->pszHelpFile = nullptr;
  info->dwHelpContext = 0;
  // The result depends only on pszTitle: a caption that did not load and a failed copy both give
  // E_OUTOFMEMORY, with the other fields filled in anyway.
  return info->pszTitle ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP PropertyPage::SetObjects(ULONG count, IUnknown** objects) {
  // Only the array pointer is checked; the objects are neither kept nor AddRef'd.
  if (count && !objects) return E_POINTER;
  return S_OK;
}

STDMETHODIMP PropertyPage::Show(UINT command) {
  if (!dialog_) return E_UNEXPECTED;
  ShowWindow(dialog_, static_cast<int>(command));
  return S_OK;
}

STDMETHODIMP PropertyPage::Move(LPCRECT position) {
  if (!position) return E_POINTER;
  if (!dialog_) return E_UNEXPECTED;
  MoveWindow(dialog_, position->left, position->top, position->right - position->left,
             position->bottom - position->top, TRUE);
  return S_OK;
}

STDMETHODIMP PropertyPage::IsPageDirty() {
  // S_FALSE means the page is never dirty, so Apply has nothing to save.
  return S_FALSE;
}

STDMETHODIMP PropertyPage::Apply() {
  return S_OK;
}

STDMETHODIMP PropertyPage::Help(LPCOLESTR) {
  return E_NOTIMPL;
}

STDMETHODIMP PropertyPage::TranslateAccelerator(MSG*) {
  return S_FALSE;
}

}  // namespace ofc::ax
