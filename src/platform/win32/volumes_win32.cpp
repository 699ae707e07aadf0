/*
 * Reports the system directory and a volume's name and serial number, converting between UTF-8 and
 * the wide system calls.
 */
#include <windows.h>

#include <string>

#include "platform/code_pages.h"
#include "platform/volumes.h"

namespace ofc {
namespace {

std::string narrow(const wchar_t* text) {
  return utf16ToUtf8(reinterpret_cast<const char16_t*>(text));
}

class Win32Volumes : public Volumes {
 public:
  std::string systemDirectory() override {
    std::wstring buffer(MAX_PATH, L'\0');
    UINT length = GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
    // Too small a buffer answers the size it needs, its end included.
    if (length >= buffer.size()) {
      // The retry buffer takes the size the first call answered, end included; the second call
      // must then return a shorter length, or the directory is given up and empty is returned.
      buffer.assign(length, L'\0');
      length = GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
      if (length >= buffer.size()) return std::string();
    }
    // narrow reads up to the first zero, so the text is first cut to the length the call returned.
    return narrow(buffer.substr(0, length).c_str());
  }

  bool volumeInformation(const std::string& rootPath, std::string& name,
                         uint32_t& serial) override {
    const std::u16string root = utf8ToUtf16(rootPath);
    wchar_t volumeName[kVolumeNameChars] = {};
    DWORD serialNumber = 0;
    // Only the name and the serial number are asked for; the other outputs are passed as null.
    if (!GetVolumeInformationW(reinterpret_cast<const wchar_t*>(root.c_str()), volumeName,
                               kVolumeNameChars, &serialNumber, nullptr, nullptr, nullptr, 0)) {
      return false;
    }
    name = narrow(volumeName);
    serial = serialNumber;
    return true;
  }
};

}  // namespace

Volumes& systemVolumes() {
  static Win32Volumes volumes;
  return volumes;
}

}  // namespace ofc
