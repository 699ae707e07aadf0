// The product's entry in Programs and Features, for the current user: written by every completed
// installation (an update rewrites it with the new version), removed by the uninstallation.
#pragma once

#include <string>

namespace setup {

// Below HKEY_CURRENT_USER.
inline constexpr const wchar_t* kUninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QuorvaneOfflineCache";

// The setup program's arguments that remove the product, interactively and silently.
inline constexpr const wchar_t* kUninstallArguments = L"uninstall";
inline constexpr const wchar_t* kQuietUninstallArguments = L"uninstall silence";

// Writes the entry for the setup program now running from `setupFolder`, which installed into
// `pluginFolder` and `controlFolder` (each with a trailing backslash); true when all of it was
// written.
bool writeUninstallEntry(const std::wstring& setupFolder, const std::wstring& pluginFolder,
                         const std::wstring& controlFolder);
// True when no entry is left.
bool removeUninstallEntry();

}  // namespace setup
