// Where the plug-in's page comes from, for the site-lock: the browser's window object of the
// instance and its location.href, read through the browser's functions, never from the page's
// parameters. Call on the browser's plug-in thread, after NP_Initialize.
#pragma once

#include "npapi/npapi_types.h"
#include "script/site_lock.h"

namespace ofc::np {

// Unreadable when the browser offers no window, location or href text: an instance always sits
// in a page.
PageSite pageSiteOf(NPP npp);

}  // namespace ofc::np
