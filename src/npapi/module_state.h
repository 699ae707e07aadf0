// The plug-in library's one state for the whole process: the browser's function table, the
// identifier table, the CallBackReady object and the method layer's ProcessState. Created on
// first use and never torn down: the library may be unloaded under the loader lock, where
// nothing may be joined or freed, and the method layer's last object has closed the store by
// then. Used on the browser's plug-in thread only.
#pragma once

#include "npapi/npapi_types.h"
#include "script/process_state.h"

namespace ofc::np {

// Zero until NP_Initialize copied the browser's table into it.
NPNetscapeFuncs& browserFunctions();

ProcessState& processState();

// Asks the browser for the identifier of every name of the identifier table, replacing the ones
// asked for before.
void registerIdentifiers();
// The name of one of those identifiers; null for any other identifier.
const char* identifierName(NPIdentifier identifier);

// The object assigned to CallBackReady first, kept with a reference of ours; null before that.
NPObject*& callBackObject();

}  // namespace ofc::np
