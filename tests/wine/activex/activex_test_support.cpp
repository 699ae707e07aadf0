/*
 * Gives the Wine tests the control library's Windows path and a property bag. The bag keeps
 * written values as VARIANT copies in a map, frees them when it goes away, and converts them on
 * read to the type the caller asks for.
 */
#include "activex_test_support.h"

namespace ofc::ax {

std::wstring controlFile() {
  // Wine shows the Unix root as drive Z:.
  std::wstring path = L"Z:";
  // Each '/' of the build path becomes '\'; every other char is widened as it stands.
  for (const char* c = OFC_CONTROL_FILE; *c; ++c) path += *c == '/' ? L'\\' : wchar_t(*c);
  return path;
}

PropertyBag::~PropertyBag() {
  for (auto& entry : values_) VariantClear(&entry.second);
}

// Only IUnknown and IPropertyBag are answered, both by this object itself.
STDMETHODIMP PropertyBag::QueryInterface(REFIID riid, void** object) {
  if (riid != IID_IUnknown && riid != IID_IPropertyBag) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = this;
  return S_OK;
}

STDMETHODIMP PropertyBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog*) {
  const auto found = values_.find(name);
  if (found == values_.end()) return E_INVALIDARG;
  // The caller's VT on entry says which type it wants; VT_EMPTY means a plain copy of whatever was
  // written.
  const VARTYPE wanted = V_VT(value);
  VariantInit(value);
  if (wanted == VT_EMPTY) return VariantCopy(value, &found->second);
  return VariantChangeType(value, &found->second, 0, wanted);
}

STDMETHODIMP PropertyBag::Write(LPCOLESTR name, VARIANT* value) {
  // operator[] adds an empty entry for a new name, which VariantClear leaves empty; an existing
  // value is freed before the copy replaces it.
  VARIANT& kept = values_[name];
  VariantClear(&kept);
  return VariantCopy(&kept, value);
}

void PropertyBag::setText(const std::wstring& name, const std::wstring& text) {
  VARIANT value;
  VariantInit(&value);
  V_VT(&value) = VT_BSTR;
  // The bag's copy is independent, so the temporary BSTR is freed right after Write.
  V_BSTR(&value) = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  Write(name.c_str(), &value);
  VariantClear(&value);
}

const VARIANT* PropertyBag::find(const std::wstring& name) const {
  const auto found = values_.find(name);
  return found == values_.end() ? nullptr : &found->second;
}

}  // namespace ofc::ax
