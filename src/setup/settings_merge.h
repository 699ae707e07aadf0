// An update's way with the per-user ofcache.ini: the shipped file is merged into the user's
// rather than copied over it, so that settings a deployment or the user put there ([sitelock],
// [log], anything else) survive. Every key of the shipped file takes the shipped value (a vendor
// can still change a setting through an update, and the shipped update status arrives as
// before); keys and sections only the user's file has stay as they are. Where there is no
// per-user file yet, the shipped one is copied. All or nothing: the merge is written into a
// temporary file beside the user's, which then replaces it in one step.
#pragma once

#include <string>

namespace setup {

// True when `user` now holds every setting of `shipped`. On failure `user` is as it was.
bool mergeSettings(const std::wstring& shipped, const std::wstring& user);

}  // namespace setup
