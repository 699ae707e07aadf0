// What the control's tests share: the owning COM pointer of the control (com_ptr.h), the built
// control library's path and a property bag that records what a control writes into it.
#pragma once

#include <ocidl.h>

#include <map>
#include <string>

#include "activex/com_ptr.h"

namespace ofc::ax {

// QuorvaneOfflineCache.ocx of this build, as a Windows path.
std::wstring controlFile();

// A property bag on the stack: names to values, counting reads of names it lacks.
class PropertyBag final : public IPropertyBag {
 public:
  PropertyBag() = default;
  PropertyBag(const PropertyBag&) = delete;
  PropertyBag& operator=(const PropertyBag&) = delete;
  ~PropertyBag();

  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog* errors) override;
  STDMETHODIMP Write(LPCOLESTR name, VARIANT* value) override;

  void setText(const std::wstring& name, const std::wstring& text);
  // The value written under the name; null when none was.
  const VARIANT* find(const std::wstring& name) const;

 private:
  std::map<std::wstring, VARIANT> values_;
};

}  // namespace ofc::ax
