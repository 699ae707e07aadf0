// The volume service: where the system directory lies and what the volume information of a
// root path says (its name and 32-bit serial number). Texts are UTF-8. Thread-safe.
#pragma once

#include <cstdint>
#include <string>

namespace ofc {

// The volume name is asked with a buffer of this many characters, its end included; a longer
// name makes the question fail, as the system answers it.
constexpr size_t kVolumeNameChars = 12;

class Volumes {
 public:
  virtual ~Volumes() = default;
  // The system directory ("C:\Windows\system32"); empty when the system does not say.
  virtual std::string systemDirectory() = 0;
  // The name and serial number of the volume at rootPath ("C:\"); false when they cannot be
  // read.
  virtual bool volumeInformation(const std::string& rootPath, std::string& name,
                                 uint32_t& serial) = 0;
};

Volumes& systemVolumes();

}  // namespace ofc
