// The INI service: private-profile reads and writes with the system's semantics (sections and
// keys matched ignoring ASCII case, values trimmed, the file created on first write, other lines
// kept as they are). Paths are UTF-8. Thread-safe.
#pragma once

#include <string>

namespace ofc {

class IniFiles {
 public:
  virtual ~IniFiles() = default;
  // The key's value read as an integer (leading digits, optional sign, "0x" for hex); def when
  // the file, section or key is missing or the value is empty.
  virtual int getInt(const std::string& section, const std::string& key, int def,
                     const std::string& path) = 0;
  virtual std::string getString(const std::string& section, const std::string& key,
                                const std::string& def, const std::string& path) = 0;
  virtual bool writeString(const std::string& section, const std::string& key,
                           const std::string& value, const std::string& path) = 0;
};

IniFiles& systemIniFiles();

}  // namespace ofc
