/*
 * Replaces a file by copying it to a temporary file beside the target and moving that over the
 * target; when either step fails, the temporary file is deleted.
 */
#include "setup/file_copy.h"

#include <windows.h>

namespace setup {

bool copyReplacing(const std::wstring& source, const std::wstring& target) {
  const std::wstring folder = target.substr(0, target.find_last_of(L'\\'));
  wchar_t temporary[MAX_PATH + 1] = {};
  if (GetTempFileNameW(folder.c_str(), L"ofs", 0, temporary) == 0) return false;
  const bool done =
      CopyFileW(source.c_str(), temporary, FALSE) &&
      MoveFileExW(temporary, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!done) DeleteFileW(temporary);
  return done;
}

}  // namespace setup
