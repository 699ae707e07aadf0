/*
 * Saves and restores the control's extent and its DoMain text in one of two forms: named
 * properties of a property bag, or a fixed binary layout in a stream. InitNew, both Load forms and
 * both Save forms share extent_, the DoMain held by control_ and the dirty flag, so state loaded
 * one way can be saved either way. Reading a bag accepts missing or differently typed values,
 * while reading a stream rejects any mismatch.
 */
#include "activex/control_object.h"

#include "activex/com_identity.h"
#include "activex/dispatch_table.h"

namespace ofc::ax {
namespace {

// The persistence version 1.0 that the control writes and reads first.
constexpr LONG kPersistenceVersion = 0x00010000;
// The longest DoMain a stream may carry, in UTF-16 units: more is a damaged stream.
constexpr ULONG kLongestStreamedDomain = 0x10000;

// A property of the bag coerced to `type`; false when the bag has none in that form.
bool readProperty(IPropertyBag* bag, const wchar_t* name, VARTYPE type, IErrorLog* errors,
                  VARIANT& value) {
  VariantInit(&value);
  // Setting the type before Read asks the bag for that form, but a bag may still answer with
  // another type.
  V_VT(&value) = type;
  if (FAILED(bag->Read(name, &value, errors))) {
    // A failed read leaves value empty for the caller.
    VariantInit(&value);
    return false;
  }
  if (V_VT(&value) == type) return true;
  // The bag's answer moves into read, is converted into the emptied value, and is then freed; for
  // example a VT_BSTR "120" becomes VT_I4 120, and a failed conversion reports false.
  VARIANT read = value;
  VariantInit(&value);
  const HRESULT hr = VariantChangeType(&value, &read, 0, type);
  VariantClear(&read);
  return SUCCEEDED(hr);
}

bool readAll(IStream* stream, void* buffer, ULONG bytes) {
  ULONG read = 0;
  // A short read or write counts as failure even when the stream call succeeds.
  return SUCCEEDED(stream->Read(buffer, bytes, &read)) && read == bytes;
}

bool writeAll(IStream* stream, const void* buffer, ULONG bytes) {
  ULONG written = 0;
  return SUCCEEDED(stream->Write(buffer, bytes, &written)) && written == bytes;
}

HRESULT writeNumber(IPropertyBag* bag, const wchar_t* name, LONG number) {
  VARIANT value;
  VariantInit(&value);
  V_VT(&value) = VT_I4;
  V_I4(&value) = number;
  return bag->Write(name, &value);
}

}  // namespace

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
  dirty_ = false;
  return S_OK;
}

STDMETHODIMP ControlObject::Load(IPropertyBag* bag, IErrorLog* errors) {
  if (!bag) return E_POINTER;
  // A page's <param> elements name only what they set: the rest keeps its default.
  VARIANT value;
  // Width and height are read separately, so a bag with only one keeps the other at its current
  // value.
  if (readProperty(bag, L"_ExtentX", VT_I4, errors, value)) extent_.cx = V_I4(&value);
  if (readProperty(bag, L"_ExtentY", VT_I4, errors, value)) extent_.cy = V_I4(&value);
  try {
    std::u16string domain;
    // A bag without DoMain sets it empty rather than keeping the previous text.
    if (readProperty(bag, L"DoMain", VT_BSTR, errors, value)) {
      domain = bstrText(V_BSTR(&value));
      VariantClear(&value);
    }
    control_.setDoMain(domain);
  } catch (...) {
    VariantClear(&value);
    return E_OUTOFMEMORY;
  }
  dirty_ = false;
  return S_OK;
}

STDMETHODIMP ControlObject::Save(IPropertyBag* bag, BOOL clearDirty, BOOL) {
  if (!bag) return E_POINTER;
  // _Version and _StockProps are written for the bag, but Load does not read them.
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
  // newBstr gives null only when out of memory; an empty DoMain still yields a non-null BSTR.
  if (!V_BSTR(&domain)) return E_OUTOFMEMORY;
  V_VT(&domain) = VT_BSTR;
  hr = bag->Write(L"DoMain", &domain);
  VariantClear(&domain);
  // The dirty flag stays set when the bag refuses the DoMain write.
  if (SUCCEEDED(hr) && clearDirty) dirty_ = false;
  return hr;
}

STDMETHODIMP ControlObject::IsDirty() {
  return dirty_ ? S_OK : S_FALSE;
}

// The stream holds the persistence version, the extent, then DoMain as a count of UTF-16 units
// and the units, all little-endian.
STDMETHODIMP ControlObject::Load(LPSTREAM stream) {
  if (!stream) return E_POINTER;
  LONG header[3] = {};
  ULONG units = 0;
  // A stream too short for the 12-byte header or the 4-byte count is a read fault.
  if (!readAll(stream, header, sizeof(header)) || !readAll(stream, &units, sizeof(units))) {
    return STG_E_READFAULT;
  }
  // Only the high word of the version must match, so any 1.x stream loads. The count is checked
  // before any allocation, capping the buffer at 0x10000 units (128 KiB).
  if (HIWORD(header[0]) != HIWORD(kPersistenceVersion) || units > kLongestStreamedDomain) {
    return E_FAIL;
  }
  try {
    std::u16string domain(units, u'\0');
    if (!readAll(stream, domain.data(), units * sizeof(char16_t))) return STG_E_READFAULT;
    control_.setDoMain(domain);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  // The extent is applied only once DoMain has been read and set.
  extent_ = {header[1], header[2]};
  dirty_ = false;
  return S_OK;
}

STDMETHODIMP ControlObject::Save(LPSTREAM stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  try {
    const std::u16string domain = control_.DoMain();
    const LONG header[3] = {kPersistenceVersion, extent_.cx, extent_.cy};
    // For a DoMain of "ab", Save writes 12 header bytes, the count 2, then 4 bytes of text: 20
    // bytes in all.
    const auto units = static_cast<ULONG>(domain.size());
    if (!writeAll(stream, header, sizeof(header)) || !writeAll(stream, &units, sizeof(units)) ||
        !writeAll(stream, domain.data(), units * sizeof(char16_t))) {
      return STG_E_WRITEFAULT;
    }
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  if (clearDirty) dirty_ = false;
  return S_OK;
}

STDMETHODIMP ControlObject::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  try {
    // The four LONGs cover the three header values plus the 4-byte count; for "ab" that is 16 + 4
    // = 20 bytes, exactly what Save writes.
    size->QuadPart = 4 * sizeof(LONG) + control_.DoMain().size() * sizeof(char16_t);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

}  // namespace ofc::ax
