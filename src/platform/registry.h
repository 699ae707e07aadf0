// The registry service: string values read from a key of HKEY_LOCAL_MACHINE or
// HKEY_CURRENT_USER. Key paths and value names are passed exactly (a name that ends in a space
// keeps it) and matched ignoring case, as the registry does. Texts are UTF-8. Thread-safe.
#pragma once

#include <optional>
#include <string>

namespace ofc {

enum class RegistryRoot { LocalMachine, CurrentUser };

class Registry {
 public:
  virtual ~Registry() = default;
  // The string value; nothing when the key cannot be opened or the value is missing or holds no
  // text.
  virtual std::optional<std::string> readString(RegistryRoot root, const std::string& keyPath,
                                                const std::string& valueName) = 0;
};

Registry& systemRegistry();

}  // namespace ofc
