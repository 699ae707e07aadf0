// `ofcache check [--store DIR]`, for the vendor's helpdesk: a readable report on a user's
// ofcache.db (SQLite's integrity check, the tables, pieces without their row, long rows without
// pieces, items stored twice, the stamps, and per domain the session and local items and the
// bytes of their values), read without changing the file. Texts are printed as display_text.h
// says; the no-domain space is "(no domain)".
#pragma once

#include <iosfwd>

#include "ofcache/session/host_options.h"
#include "platform/code_pages.h"
#include "platform/folders.h"

namespace ofc {

// The report goes to out, a file that cannot be looked at is named on err. Exit status: 0
// healthy, 1 damaged (any defect, also a file that is no database or lacks the tables), 2 no
// verdict (no such folder or file, or a file that could not be read: still locked after the
// wait, no permission, a journal of an interrupted write waiting to be rolled back).
int runCheckCommand(const HostOptions& options, Folders& folders, CodePages& codePages,
                    std::ostream& out, std::ostream& err);

}  // namespace ofc
