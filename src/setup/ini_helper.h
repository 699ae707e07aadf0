// Ini_Helper: the setup program's INI access, through the system's narrow private-profile
// interfaces (text in the ANSI code page). Stateless; the installation flow makes one for each
// use. The class and member names are those the installation flow has always used.
#pragma once

#include <string>
#include <vector>

namespace setup {

class Ini_Helper {
 public:
  // Size of the buffer a value is read into: a longer stored value comes back cut to its first
  // 1279 ANSI bytes.
  static constexpr unsigned kValueBuffer = 1280;
  static constexpr unsigned kSectionsBuffer = 4096;

  // The value of `Item` in section `Caption` of the file `strPath`; empty when the file, section
  // or key is missing.
  std::wstring ReadString(const std::wstring& Caption, const std::wstring& Item,
                          const std::wstring& strPath) const;
  // Writes the value, creating the file, section and key as needed; the system's result
  // (non-zero on success).
  int WriteString(const std::wstring& Caption, const std::wstring& Item,
                  const std::wstring& ItemValue, const std::wstring& strPath) const;
  // Fills `arrBuffers` with the section names of the file followed by one empty text and
  // returns the highest index (the number of sections); -1 when the list could not be read.
  int ReadSections(const std::wstring& sIniFileName, std::vector<std::wstring>& arrBuffers) const;
};

}  // namespace setup
