// The uninstall entries of the vendor's desktop products in HKEY_LOCAL_MACHINE, which say where
// the companion programs are installed.
#pragma once

#include <optional>
#include <string>

#include "desktop/companion.h"

namespace ofc {

enum class ProductEntry {
  Zabrenta,            // "InstallLocation" of "Zabrenta 2012"
  ZabrentaPersonal,    // "InstallLocation" of "Zabrenta个人版 2012 "
  ZabrentaEnterprise,  // "InstallLocation" of "Zabrenta企业版 2012 "
  Dremlock,            // "UninstallString" of "Dremlock"
};

// The 64-bit choice: a 32-bit process on a 64-bit system reads the Wow6432Node entries.
bool uses64BitEntries(const Companion& companion);

// The entry's value as the flavour reads it into a 260-byte buffer. With the 64-bit choice, the
// Wow6432Node entry where there is one. Nothing when the key or the value is missing, or when the
// value does not fit the buffer (the system then answers "more data" instead of the value).
std::optional<std::string> readProductEntry(const Companion& companion, ProductEntry entry,
                                            bool with64BitChoice);

}  // namespace ofc
