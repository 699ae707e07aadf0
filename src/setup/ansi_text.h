// Conversions between the program's UTF-16 text and the system ANSI code page, the form in which
// the INI and registry helpers hand text to the system's narrow ("A") interfaces.
#pragma once

#include <string>

namespace setup {

std::string toAnsi(const std::wstring& text);
std::wstring fromAnsi(const std::string& text);

}  // namespace setup
