// ofcache run --via activex: the script host as an IE-like container. It creates the control
// by class id (from the registry, or through DllGetClassObject of the library given with
// --control), asks IObjectSafety as the browser does, sets its client site first, loads DoMain
// from a property bag (--domain T), activates it in place in a window of its own (unless
// --no-window), and answers the host's JSON lines with GetIDsOfNames and Invoke on real
// VARIANTs. Message boxes are found and answered from outside (box_watcher.h). The control
// keeps the system's clock and folders: #advance waits, #status writes the user's store
// folder's ofcache.ini. Windows only.
#pragma once

#include <iosfwd>

#include "ofcache/session/host_options.h"

namespace ofc {

// Reads lines from in and answers each on out; the process's exit status.
int runControlDriver(const HostOptions& options, std::istream& in, std::ostream& out);

}  // namespace ofc
