/*
 * Wraps the narrow private-profile calls, converting names and paths to the ANSI code page and
 * results back to UTF-16. Each call reads into a fixed-size buffer filled with blanks.
 */
#include "setup/ini_helper.h"

#include <windows.h>

#include "setup/ansi_text.h"

namespace setup {

std::wstring Ini_Helper::ReadString(const std::wstring& Caption, const std::wstring& Item,
                                    const std::wstring& strPath) const {
  std::string buffer(kValueBuffer, ' ');
  GetPrivateProfileStringA(toAnsi(Caption).c_str(), toAnsi(Item).c_str(), "", buffer.data(),
                           kValueBuffer, toAnsi(strPath).c_str());
  // The value ends at the first NUL the system wrote, which cuts off the blank padding.
  return fromAnsi(buffer.substr(0, buffer.find('\0')));
}

int Ini_Helper::WriteString(const std::wstring& Caption, const std::wstring& Item,
                            const std::wstring& ItemValue, const std::wstring& strPath) const {
  return WritePrivateProfileStringA(toAnsi(Caption).c_str(), toAnsi(Item).c_str(),
                                    toAnsi(ItemValue).c_str(), toAnsi(strPath).c_str());
}

int Ini_Helper::ReadSections(const std::wstring& sIniFileName,
                             std::vector<std::wstring>& arrBuffers) const {
  std::string buffer(kSectionsBuffer, ' ');
  GetPrivateProfileSectionNamesA(buffer.data(), kSectionsBuffer, toAnsi(sIniFileName).c_str());
  // The list ends with a second NUL; the blanks the buffer was filled with follow it.
  const size_t last = buffer.rfind('\0');
  if (last == std::string::npos) return -1;
  arrBuffers.clear();
  const std::string list = buffer.substr(0, last);
  size_t start = 0;
  for (;;) {
    const size_t end = list.find('\0', start);
    if (end == std::string::npos) {
      arrBuffers.push_back(fromAnsi(list.substr(start)));
      break;
    }
    arrBuffers.push_back(fromAnsi(list.substr(start, end - start)));
    start = end + 1;
  }
  return static_cast<int>(arrBuffers.size()) - 1;
}

}  // namespace setup
