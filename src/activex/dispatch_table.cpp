/*
 * Carries out IDispatch::Invoke for the control: the dispatch id is looked up in the member table,
 * and properties and methods take separate checks. Each argument passes through coerce, which
 * converts it to the member's declared type as a ControlValue, and each answer returns through
 * toVariant. invokeMember checks the DISPPARAMS arrays, catches every exception and turns an
 * out-of-memory result into DISP_E_EXCEPTION carrying its code. The BSTR helpers convert whole
 * lengths both ways.
 */
#include "activex/dispatch_table.h"

#include <new>

#include "script/control_members.h"

namespace ofc::ax {
namespace {

VARTYPE automationType(ControlType type) {
  switch (type) {
    case ControlType::Text:
      return VT_BSTR;
    case ControlType::Boolean:
      return VT_BOOL;
    case ControlType::Integer:
      return VT_I4;
    case ControlType::None:
      break;
  }
  return VT_EMPTY;
}

// The argument coerced to the parameter's type; S_OK or the DISP_E_* code of Invoke.
HRESULT coerce(VARIANT& source, ControlType type, ControlValue& value) {
  // An omitted optional argument arrives as VT_ERROR with DISP_E_PARAMNOTFOUND, and it is reported
  // as missing rather than converted.
  if (V_VT(&source) == VT_ERROR && V_ERROR(&source) == DISP_E_PARAMNOTFOUND) {
    return DISP_E_PARAMNOTFOUND;
  }
  VARIANT coerced;
  VariantInit(&coerced);
  const HRESULT hr = VariantChangeType(&coerced, &source, 0, automationType(type));
  // A memory failure is kept apart so invokeMember can report it through EXCEPINFO; any other
  // failure, such as "abc" to VT_I4, is a type mismatch.
  if (hr == E_OUTOFMEMORY) return E_OUTOFMEMORY;
  if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
  switch (type) {
    case ControlType::Text:
      value = bstrText(V_BSTR(&coerced));
      break;
    case ControlType::Boolean:
      // Any nonzero VARIANT_BOOL counts as true.
      value = V_BOOL(&coerced) != VARIANT_FALSE;
      break;
    case ControlType::Integer:
      value = static_cast<int32_t>(V_I4(&coerced));
      break;
    case ControlType::None:
      break;
  }
  VariantClear(&coerced);
  return S_OK;
}

// The member's answer as the script receives it; E_OUTOFMEMORY when a BSTR cannot be made.
HRESULT toVariant(const ControlValue& value, ControlType type, VARIANT* result) {
  // A caller that passes no result gets none, and the member's answer is dropped.
  if (!result) return S_OK;
  VariantInit(result);
  switch (type) {
    case ControlType::Text: {
      BSTR text = newBstr(std::get<std::u16string>(value));
      if (!text) return E_OUTOFMEMORY;
      V_VT(result) = VT_BSTR;
      V_BSTR(result) = text;
      break;
    }
    case ControlType::Boolean:
      V_VT(result) = VT_BOOL;
      V_BOOL(result) = static_cast<VARIANT_BOOL>(std::get<int32_t>(value));
      break;
    case ControlType::Integer:
      V_VT(result) = VT_I4;
      V_I4(result) = std::get<int32_t>(value);
      break;
    case ControlType::None:
      break;
  }
  return S_OK;
}

HRESULT failedCall(HRESULT code, EXCEPINFO* exception) {
  if (exception) {
    // The whole EXCEPINFO is zeroed so nothing from the caller remains; only scode carries the
    // failure.
    ZeroMemory(exception, sizeof(*exception));
    exception->scode = code;
  }
  return DISP_E_EXCEPTION;
}

HRESULT invokeProperty(ControlMethods& control, const ControlMember& member, WORD flags,
                       DISPPARAMS& params, VARIANT* result, UINT* argumentError) {
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    // A put needs exactly one argument, named DISPID_PROPERTYPUT, as automation sends it.
    if (params.cArgs != 1) return DISP_E_BADPARAMCOUNT;
    if (params.cNamedArgs != 1 || params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
      return DISP_E_PARAMNOTFOUND;
    }
    ControlValue value;
    const HRESULT hr = coerce(params.rgvarg[0], member.result, value);
    if (FAILED(hr)) {
      if (argumentError) *argumentError = 0;
      return hr;
    }
    member.put(control, value);
    return S_OK;
  }
  // A get flag is enough, so DISPATCH_METHOD | DISPATCH_PROPERTYGET also reads the property.
  if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
  if (params.cNamedArgs != 0) return DISP_E_NONAMEDARGS;
  if (params.cArgs != 0) return DISP_E_BADPARAMCOUNT;
  return toVariant(member.call(control, {}), member.result, result);
}

HRESULT invokeMethod(ControlMethods& control, const ControlMember& member, WORD flags,
                     DISPPARAMS& params, VARIANT* result, UINT* argumentError) {
  if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
  if (params.cNamedArgs != 0) return DISP_E_NONAMEDARGS;
  // The count must match exactly: no parameter is optional.
  if (params.cArgs != member.parameters.size()) return DISP_E_BADPARAMCOUNT;
  ControlArgs args(member.parameters.size());
  for (UINT i = 0; i < params.cArgs; ++i) {
    // Arguments arrive last first.
    const UINT position = params.cArgs - 1 - i;
    const HRESULT hr = coerce(params.rgvarg[position], member.parameters[i], args[i]);
    if (FAILED(hr)) {
      if (argumentError) *argumentError = position;
      return hr;
    }
  }
  return toVariant(member.call(control, args), member.result, result);
}

}  // namespace

bool isProperty(DISPID dispid) noexcept {
  try {
    const ControlMember* member = findControlMember(static_cast<int32_t>(dispid));
    return member && member->property;
  } catch (...) {
    return false;
  }
}

std::u16string bstrText(BSTR text) {
  if (!text) return std::u16string();
  // The length comes from SysStringLen, so embedded NULs survive.
  return std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
}

BSTR newBstr(const std::u16string& text) {
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                           static_cast<UINT>(text.size()));
}

HRESULT invokeMember(ControlMethods& control, DISPID dispid, WORD flags, DISPPARAMS* params,
                     VARIANT* result, EXCEPINFO* exception, UINT* argumentError) {
  const ControlMember* member = findControlMember(static_cast<int32_t>(dispid));
  if (!member) return DISP_E_MEMBERNOTFOUND;
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  DISPPARAMS& given = params ? *params : none;
  // A nonzero count with a null array is refused before anything reads it.
  if ((given.cArgs && !given.rgvarg) || (given.cNamedArgs && !given.rgdispidNamedArgs)) {
    return E_INVALIDARG;
  }
  try {
    const HRESULT hr = member->property
                           ? invokeProperty(control, *member, flags, given, result, argumentError)
                           : invokeMethod(control, *member, flags, given, result, argumentError);
    // E_OUTOFMEMORY from coerce or toVariant becomes DISP_E_EXCEPTION; the DISP_E_* codes pass
    // through unchanged.
    if (hr == E_OUTOFMEMORY) return failedCall(E_OUTOFMEMORY, exception);
    return hr;
  } catch (const std::bad_alloc&) {
    return failedCall(E_OUTOFMEMORY, exception);
  } catch (...) {
    return failedCall(E_UNEXPECTED, exception);
  }
}

}  // namespace ofc::ax
