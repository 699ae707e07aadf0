#include "setup/version_decision.h"

namespace setup {

std::wstring trimSpaces(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring::npos) return {};
  return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

bool needInstall(const std::wstring& installed, const std::wstring& shipped) {
  return installed != shipped || trimSpaces(installed).empty();
}

bool isSilent(const std::wstring& arguments) {
  return trimSpaces(arguments) == L"silence";
}

std::wstring argumentText(const std::wstring& commandLine) {
  size_t position = 0;
  if (!commandLine.empty() && commandLine[0] == L'"') {
    const size_t closing = commandLine.find(L'"', 1);
    position = closing == std::wstring::npos ? commandLine.size() : closing + 1;
  } else {
    while (position < commandLine.size() && commandLine[position] != L' ' &&
           commandLine[position] != L'\t') {
      ++position;
    }
  }
  // The one separator after the name belongs to neither; an argument that follows a quoted name
  // at once starts right there.
  if (position < commandLine.size() &&
      (commandLine[position] == L' ' || commandLine[position] == L'\t')) {
    ++position;
  }
  return commandLine.substr(position);
}

}  // namespace setup
