// The control library's one state for the whole process: the method layer's ProcessState, the
// count of live objects and server locks that DllCanUnloadNow answers from, and the embedded
// type library. Created on first use and never torn down: the library may be unloaded under the
// loader lock, where nothing may be joined or freed, and its last control has stopped its
// heartbeat and let SQLite go by then.
#pragma once

#include <oaidl.h>

#include <string>

#include "script/process_state.h"

namespace ofc::ax {

ProcessState& processState();

// The library's own module handle and full path.
HMODULE moduleHandle();
std::wstring modulePath();

// Live objects, class factory references and LockServer locks of the library.
void lockModule();
void unlockModule();
bool moduleInUse();

// The type library of the module's TYPELIB 1 resource, loaded once; null when it cannot be
// loaded. The reference stays with the module state.
ITypeLib* typeLibrary();
// One type description of that library by its id, with a reference for the caller; null when
// there is none.
ITypeInfo* typeInfoOf(const GUID& id);

}  // namespace ofc::ax
