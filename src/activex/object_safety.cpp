/*
 * Decides IObjectSafety answers from whether the control has the interface, without storing any
 * setting.
 */
#include "activex/object_safety.h"

namespace ofc::ax {

HRESULT safetyOptions(HRESULT hasInterface, DWORD* supported, DWORD* enabled) {
  if (!supported || !enabled) return E_POINTER;
  *supported = kSafeOptions;
  *enabled = kSafeOptions;
  return hasInterface == E_NOINTERFACE ? E_NOINTERFACE : S_OK;
}

HRESULT setSafetyOptions(HRESULT hasInterface, DWORD mask, DWORD enabled) {
  if (hasInterface == E_NOINTERFACE) return E_NOINTERFACE;
  if (mask & ~kSafeOptions) return E_FAIL;
  // A mask bit that enabled leaves clear would turn an option off, which is refused.
  if (mask & ~enabled) return E_FAIL;
  return S_OK;
}

}  // namespace ofc::ax
