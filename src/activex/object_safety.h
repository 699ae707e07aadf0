// The control's answers to IObjectSafety: safe for untrusted callers and untrusted data on every
// interface it has, and it never turns an option off. Nothing is stored. Kept apart from the
// control object so that the rules are tested as a table.
#pragma once

#include <windows.h>

namespace ofc::ax {

// INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA
constexpr DWORD kSafeOptions = 3;

// GetInterfaceSafetyOptions, given the answer of the control's QueryInterface for the interface:
// writes kSafeOptions into both outputs whether or not the interface exists, and returns that
// answer (S_OK or E_NOINTERFACE). E_POINTER when an output is missing.
HRESULT safetyOptions(HRESULT hasInterface, DWORD* supported, DWORD* enabled);

// SetInterfaceSafetyOptions: E_NOINTERFACE for an interface the control lacks; E_FAIL for a mask
// with a bit other than the two options, or with an option that `enabled` does not also set.
HRESULT setSafetyOptions(HRESULT hasInterface, DWORD mask, DWORD enabled);

}  // namespace ofc::ax
