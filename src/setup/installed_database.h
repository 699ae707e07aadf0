// Whether an update keeps the user's installed ofcache.db: replacing it would delete every item
// the pages stored, so it is kept unless it is proven damaged. The store is judged by what the
// plug-ins need of it, the tables and columns their statements use, never by the text of its
// schema: a store of any earlier release is kept and brought to the shipped shape in place (the
// tables and indexes of the shipped store that it lacks are made, with the shipped statements).
//
// The store is opened for writing, so that SQLite rolls back a write a crashed browser left half
// done before anything is judged, and every step waits out another process's lock for a bounded
// time. A store still locked after that wait, or one that cannot be read or judged at all (no
// SQLite, no access), is kept. Only a file that is not a database, fails SQLite's integrity
// check, or has a table the statements use without one of its columns is to be set aside.
//
// SQLite is the sqlite3.dll shipped beside the setup program, loaded only for this question.
#pragma once

#include <string>

namespace setup {

enum class StoreVerdict {
  kMissing,   // nothing installed: the shipped store goes in
  kKept,      // healthy and now of the shipped shape
  kBusy,      // another process held its lock throughout the wait: kept as it is
  kUnjudged,  // SQLite not loaded, or the file could not be read: kept as it is
  kDamaged,   // to be set aside and replaced
};

// How long each step waits for another process's lock.
inline constexpr int kStoreBusyMilliseconds = 5000;

StoreVerdict judgeInstalledStore(const std::wstring& installed, const std::wstring& shipped,
                                 const std::wstring& sqliteLibrary);

}  // namespace setup
