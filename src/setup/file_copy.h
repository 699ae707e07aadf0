// Copying one shipped file into place so that the target is never left half written: the file
// is copied to a temporary file in the target's folder, which then replaces the target in one
// step. On any failure the old target stays as it was and the temporary file is removed.
#pragma once

#include <string>

namespace setup {

// True when `target` now holds a copy of `source`. Fails when the source is missing, the folder
// cannot be written or the target is open without sharing (a running browser).
bool copyReplacing(const std::wstring& source, const std::wstring& target);

}  // namespace setup
