#include "setup/settings_merge.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "setup/ansi_text.h"
#include "setup/file_copy.h"
#include "setup/folders.h"

namespace setup {
namespace {

// The largest list of names or entries read from the shipped file.
constexpr DWORD kLargestList = 1 << 20;

// A list of NUL-separated texts from one of the private-profile list functions, which answer
// the buffer's size less two when the list did not fit; none when it never fits.
template <typename Read>
bool readList(Read read, std::vector<std::string>& items) {
  for (DWORD size = 4096; size <= kLargestList; size *= 2) {
    std::vector<char> buffer(size, '\0');
    const DWORD length = read(buffer.data(), size);
    if (length + 2 >= size) continue;
    items.clear();
    for (const char* item = buffer.data(); *item; item += strlen(item) + 1)
      items.emplace_back(item);
    return true;
  }
  return false;
}

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Writes every key of the shipped file into `target`.
bool writeShippedKeys(const std::string& shipped, const std::string& target) {
  std::vector<std::string> sections;
  if (!readList(
          [&](char* buffer, DWORD size) {
            return GetPrivateProfileSectionNamesA(buffer, size, shipped.c_str());
          },
          sections)) {
    return false;
  }
  for (const std::string& section : sections) {
    std::vector<std::string> entries;
    if (!readList(
            [&](char* buffer, DWORD size) {
              return GetPrivateProfileSectionA(section.c_str(), buffer, size, shipped.c_str());
            },
            entries)) {
      return false;
    }
    for (const std::string& entry : entries) {
      const size_t equals = entry.find('=');
      if (equals == std::string::npos) continue;
      const std::string key = trimmed(entry.substr(0, equals));
      // A comment line is no setting.
      if (key.empty() || key[0] == ';' || key[0] == '#') continue;
      if (!WritePrivateProfileStringA(section.c_str(), key.c_str(),
                                      entry.substr(equals + 1).c_str(), target.c_str())) {
        return false;
      }
    }
  }
  // Written out of the system's cache before the file is moved.
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, target.c_str());
  return true;
}

}  // namespace

bool mergeSettings(const std::wstring& shipped, const std::wstring& user) {
  if (!pathExists(shipped)) return false;
  if (!pathExists(user)) return copyReplacing(shipped, user);
  const std::wstring folder = user.substr(0, user.find_last_of(L'\\'));
  wchar_t merged[MAX_PATH + 1] = {};
  if (GetTempFileNameW(folder.c_str(), L"ofs", 0, merged) == 0) return false;
  const bool done =
      CopyFileW(user.c_str(), merged, FALSE) && writeShippedKeys(toAnsi(shipped), toAnsi(merged)) &&
      MoveFileExW(merged, user.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!done) DeleteFileW(merged);
  return done;
}

}  // namespace setup
