// Whether an installation is needed, from the "Config"/"Version" texts of the installed and the
// shipped Plugin.ini, and whether the command line asks for silent mode.
#pragma once

#include <string>

namespace setup {

// Leading and trailing spaces removed (spaces only, as the command line and versions are read).
std::wstring trimSpaces(const std::wstring& text);
// True unless both texts are equal (case-sensitive) and the installed one holds more than spaces.
bool needInstall(const std::wstring& installed, const std::wstring& shipped);
// True when the argument text, trimmed of spaces, is exactly "silence".
bool isSilent(const std::wstring& arguments);
// The argument text of a command line: everything after the program's own name.
std::wstring argumentText(const std::wstring& commandLine);

}  // namespace setup
