// Where the plug-in's page comes from, for the site-lock and domain binding: the document's
// origin as the browser knows it (NPN_GetValue for the document origin), which the page's script
// cannot rewrite; only from a browser that does not answer that (older ones), the window object's
// location.href. Both are read through the browser's functions, never from the page's
// parameters. Call on the browser's plug-in thread, after NP_Initialize.
#pragma once

#include "npapi/npapi_types.h"
#include "script/site_lock.h"

namespace ofc::np {

// Unreadable when the origin is opaque ("null") or, without an origin, when the browser offers
// no window, location or href text: an instance always sits in a page.
PageSite pageSiteOf(NPP npp);

}  // namespace ofc::np
