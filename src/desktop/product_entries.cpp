/*
 * Maps each product to its uninstall key, its optional Wow6432Node key and the value name, and
 * reads that value from HKEY_LOCAL_MACHINE. readProductEntry takes the Wow6432Node key only when
 * the caller asks for the choice, the product has such a key and uses64BitEntries holds; a value
 * that fails fitsBuffer counts as missing.
 */
#include "desktop/product_entries.h"

namespace ofc {
namespace {

struct EntryName {
  const char* key;
  const char* key64;  // the Wow6432Node entry, or null
  const char* value;
};

EntryName entryName(ProductEntry entry) {
  switch (entry) {
    // Dremlock, and any value outside the enumerators, leave the switch and take the final return.
    case ProductEntry::Zabrenta:
      return {"software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zabrenta 2012",
              "software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zabrenta 2012",
              "InstallLocation"};
    case ProductEntry::ZabrentaPersonal:
      // The trailing space is part of the key name and must stay.
      return {"software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zabrenta个人版 2012 ",
              nullptr, "InstallLocation"};
    case ProductEntry::ZabrentaEnterprise:
      return {"software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zabrenta企业版 2012 ",
              nullptr, "InstallLocation"};
    case ProductEntry::Dremlock:
      break;
  }
  return {"software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Dremlock",
          "software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Dremlock",
          "UninstallString"};
}

}  // namespace

bool uses64BitEntries(const Companion& companion) {
  return companion.platform.processes->isWow64Process();
}

std::optional<std::string> readProductEntry(const Companion& companion, ProductEntry entry,
                                            bool with64BitChoice) {
  const EntryName name = entryName(entry);
  // Both editions have no Wow6432Node key, so they read the plain key even with the choice.
  const char* key =
      with64BitChoice && name.key64 && uses64BitEntries(companion) ? name.key64 : name.key;
  std::optional<std::string> value =
      companion.platform.registry->readString(RegistryRoot::LocalMachine, key, name.value);
  if (!value || !fitsBuffer(companion, *value, kValueBufferBytes)) return std::nullopt;
  return value;
}

}  // namespace ofc
