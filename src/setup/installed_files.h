// The files an installation puts into each of its two folders, apart from the user's store
// ofcache.db: what an uninstallation removes and what the Programs and Features entry counts.
#pragma once

namespace setup {

inline constexpr const wchar_t* kPluginDll = L"npQuorvaneOfflineCache.dll";
inline constexpr const wchar_t* kControl = L"QuorvaneOfflineCache.ocx";
inline constexpr const wchar_t* kStore = L"ofcache.db";
// The setup program's own copy in the per-user plug-in folder: the uninstaller that the Programs
// and Features entry runs, so that it works once the package folder is gone.
inline constexpr const wchar_t* kUninstaller = L"PluginSetup.exe";

// The per-user plug-in folder.
inline constexpr const wchar_t* kPluginFolderFiles[] = {kPluginDll, L"sqlite3.dll", L"Plugin.ini",
                                                        L"msstdfmt.dll", L"ofcache.ini"};
// The control folder, "ActiveX" beside the setup program.
inline constexpr const wchar_t* kControlFolderFiles[] = {kControl, L"sqlite3.dll", L"msstdfmt.dll",
                                                         L"ofcache.ini"};

}  // namespace setup
