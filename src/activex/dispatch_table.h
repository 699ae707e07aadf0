// The control's dispatch table: IDispatch::Invoke for a dispatch id of controlMembers(), as a
// control framework does it. Arguments are coerced with VariantChangeType to the member's
// VT_BSTR, VT_BOOL or VT_I4; the DoMain property is read with DISPATCH_PROPERTYGET and written
// with one argument named DISPID_PROPERTYPUT. Results: BSTRs of the text's whole length (an
// empty text is an empty, non-null BSTR), VT_BOOL as the method answers it (1 for a stored
// item, -1 or 0 otherwise), VT_I4. Failures are the usual DISP_E_* codes with the index of the
// argument at fault; a failure inside the call (no memory) is DISP_E_EXCEPTION with its code in
// the exception information. Nothing is thrown.
#pragma once

#include <oaidl.h>

#include <string>

#include "script/control_methods.h"

namespace ofc::ax {

HRESULT invokeMember(ControlMethods& control, DISPID dispid, WORD flags, DISPPARAMS* params,
                     VARIANT* result, EXCEPINFO* exception, UINT* argumentError);

// Whether the dispatch id names a property (DoMain) rather than a method.
bool isProperty(DISPID dispid) noexcept;

// A BSTR's text, its whole length (embedded NULs included); empty for a null BSTR.
std::u16string bstrText(BSTR text);
// A new BSTR of the text's whole length; null when out of memory.
BSTR newBstr(const std::u16string& text);

}  // namespace ofc::ax
