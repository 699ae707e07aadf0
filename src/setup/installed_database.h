// Whether an installation keeps the user's installed ofcache.db instead of the shipped empty
// one: replacing it would delete every item the pages stored. It is kept when it is a healthy
// SQLite database (its integrity check passes) of the same shape as the shipped one (the same
// tables, indexes and their statements), after SQLite has rolled back whatever write a crash
// left half done. Missing, damaged or differently shaped stores are replaced.
//
// SQLite is the sqlite3.dll shipped beside the setup program, loaded only for this question;
// without it the installed database is replaced.
#pragma once

#include <string>

namespace setup {

bool keepInstalledDatabase(const std::wstring& installed, const std::wstring& shipped,
                           const std::wstring& sqliteLibrary);

}  // namespace setup
