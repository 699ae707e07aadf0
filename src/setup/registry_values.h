// The setup program's registry writes, through the system's narrow ("A") interfaces: text is
// stored in the ANSI code page as REG_SZ.
#pragma once

#include <windows.h>

#include <string>

namespace setup {

// Where Mozilla-family browsers look for the NPAPI plug-in: HKEY_CURRENT_USER, this key, value
// "Path".
inline constexpr const char* kMozillaPluginKey = "Software\\MozillaPlugins\\@CLIENT/QUORVANE";
inline constexpr const char* kMozillaPluginValue = "Path";

// Writes `text` as the value `name` of `subkey` under `root`, creating the key and any missing
// parents; true when the value was written.
bool SetRegString(HKEY root, const std::wstring& subkey, const std::wstring& name,
                  const std::wstring& text);
// Records the NPAPI plug-in's full path for Mozilla-family browsers; failures are swallowed.
void RegisterPluginPath(const std::wstring& path);

}  // namespace setup
