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
// written. The entry runs the setup program's copy in `pluginFolder` (the running program when
// there is none) and keeps `setupFolder`, where the control is registered, as InstallLocation.
bool writeUninstallEntry(const std::wstring& setupFolder, const std::wstring& pluginFolder,
                         const std::wstring& controlFolder);
// True when no entry is left.
bool removeUninstallEntry();
// The setup folder the installation was made from (InstallLocation), with a trailing backslash;
// empty when there is no entry.
std::wstring installedSetupFolder();

}  // namespace setup
