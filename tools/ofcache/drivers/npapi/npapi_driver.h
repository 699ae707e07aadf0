// ofcache run --via npapi: the script host as an NPAPI browser. It loads the plug-in library by
// its exports, creates instances with element parameters, asks each for its scriptable object
// and answers the host's JSON lines through hasMethod/invoke, the properties and invokeDefault
// with real browser variants. Message boxes are found and answered from outside
// (box_watcher.h). Besides the host's directives: ["#new", {PARAMETERS}] creates a further
// instance and makes it the current one, ["#destroy"] or ["#destroy", N] destroys the current or
// the N-th (from 0) instance, ["#use", N] makes the N-th current, ["#default"] calls the object
// itself. Windows only.
#pragma once

#include <iosfwd>

#include "ofcache/session/host_options.h"

namespace ofc {

// Reads lines from in and answers each on out; the process's exit status.
int runPluginDriver(const HostOptions& options, std::istream& in, std::ostream& out);

}  // namespace ofc
