// Defines, once, the class, interface and library ids that the header widl generates from the
// control's IDL declares. The system's headers come first, so that only the control's own ids
// are defined here.
#include <windows.h>

#include <ole2.h>

#include <initguid.h>

#include "QuorvaneOfflineCache_h.h"
