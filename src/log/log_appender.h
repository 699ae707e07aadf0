// Appending one line to the diagnostic log that every browser process of the user, and the stamp
// heartbeat thread of each, appends to at once, and moving a full log aside.
//
// How lines stay whole, in order within a writer, and never lost, across processes and the move:
// - each line goes out in one append-mode write of the whole line (O_APPEND; FILE_APPEND_DATA),
//   which the system places at the file's end in one step, so lines never tear or interleave;
// - every writer holds the file's own lock, shared, while it writes, and first makes sure that
//   the path still names the file it opened: a writer that lost the race with a move opens the
//   new file instead, so no line goes into a file that is being set aside;
// - the writer whose line brings the file to the limit takes the same lock exclusively, which
//   waits until no one is writing, checks again that the path names its file and that the file
//   is still over the limit (another writer may have moved it meanwhile), and only then renames
//   it over the older copy. A lock on the log itself needs no further file beside the store.
// A writer gives up after a few rounds of losing that race (each needs a whole log's worth of
// lines written by others in between), and on any failure of the file system: the log is a
// diagnostic aid and never holds up or fails the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/log_files.h"

namespace ofc {

// False when the line could not be written.
bool appendLogLine(LogFiles& files, const std::string& path, const std::string& movedPath,
                   std::string_view line, int64_t limitBytes);

}  // namespace ofc
