// The browser's side of NPAPI as the script host's driver plays it: a function table with
// identifiers, objects, memory, releasevariantvalue and the page's window (getvalue,
// getproperty), and the bookkeeping the driver checks
// the plug-in against (live objects and their counts, buffers handed out by memalloc). One per
// process, used on the driver's thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "npapi/npapi_types.h"

namespace ofc::browser {

// The table handed to NP_Initialize; the entries the plug-in may not call are null.
np::NPNetscapeFuncs functionTable();

np::NPIdentifier identifier(const char* name);
size_t liveObjectCount();
// Whether the object was created through the table and not yet deallocated.
bool isLive(const np::NPObject* object);
// Whether the pointer is a buffer of memalloc not yet freed.
bool isAllocated(const void* buffer);

// The page the instances are on: its window object's location.href reads url, an empty url
// gives a location without href. Nothing (the start): getvalue offers no window object.
void setPageAddress(std::optional<std::string> url);
// What getvalue answers for the document's origin; nothing (the start): it does not answer, as
// older browsers do not.
void setDocumentOrigin(std::optional<std::string> origin);
// The origin a browser gives a page of that address: its scheme, "://" and authority
// ("https://app.example.com:8443"); nothing for an address without "://".
std::optional<std::string> originOf(const std::string& url);

// A plain script object of the page, as script hands one to the plug-in (for CallBackReady).
np::NPObject* createPageObject();

np::NPObject* retain(np::NPObject* object);
void release(np::NPObject* object);
void releaseVariantValue(np::NPVariant& variant);

}  // namespace ofc::browser
