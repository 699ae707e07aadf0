// `ofcache list [--store DIR] [--domain D] [--values]`, for the vendor's helpdesk: one line per
// item of a user's ofcache.db, read without changing the file. The fields, tab-separated: domain,
// key, scope (session, local; other for a row of neither), the bytes of the value, the expiry
// (the timeout column of a local item as stored; none for a session item) and, with --values,
// the value (long values joined from their pieces). Texts are printed as display_text.h says
// (domains and values read in the system's ANSI code page), so a line stays one line whatever
// was stored; the no-domain space is "" and NULL is null. Sorted by domain, scope (session
// first) and key, bytewise.
//
// --domain D lists the items of domain D only; D "" is the no-domain space. D matches a domain
// stored as given (UTF-8) or as the plug-ins store a DoMain (in the system's ANSI code page).
#pragma once

#include <iosfwd>

#include "ofcache/session/host_options.h"
#include "platform/code_pages.h"
#include "platform/folders.h"

namespace ofc {

// Exit status: 0 listed, 1 the file is no store to list (no database, tables missing), 2 no
// such folder or file, or a file that could not be read (see check_command.h).
int runListCommand(const HostOptions& options, Folders& folders, CodePages& codePages,
                   std::ostream& out, std::ostream& err);

}  // namespace ofc
