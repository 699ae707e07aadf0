// Where the control's page comes from, for the site-lock: asked of the host, never of the page.
// The control's own document first (the client site's container as an HTML document, which is
// the frame the control sits in), then the browser object's location through the site's service
// provider (what a script-created control's site offers). Call on the control's thread.
#pragma once

#include <unknwn.h>

#include "script/site_lock.h"

namespace ofc::ax {

// None when site is null or offers neither a document nor a browser; Unreadable when one of them
// is offered but gives no address.
PageSite pageSiteOf(IUnknown* site);

}  // namespace ofc::ax
