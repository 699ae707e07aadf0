// The two folders the setup program installs into: the control folder "<setup folder>\ActiveX"
// and the per-user plug-in folder "%APPDATA%\Quorvane\Plugin". Paths come back without a
// trailing backslash, and empty when the folder could not be resolved or created.
#pragma once

#include <string>

namespace setup {

// True when something (folder or plain file) exists at exactly that path.
bool pathExists(const std::wstring& path);
// The running program's full path.
std::wstring setupProgram();
// The folder of the running program, without a trailing backslash ("D:" at a drive's root).
std::wstring setupFolder();
// The control folder below `setupFolder`, created when missing.
std::wstring CreateDllbakPath(const std::wstring& setupFolder);
// The root of a folder's drive with a trailing backslash ("D:\" for "D:" or "D:\pkg",
// "\\server\share\" for a share); empty when the folder names no drive.
std::wstring driveRoot(const std::wstring& folder);
// The path of the per-user plug-in folder below `appData`, "<appData>\Quorvane\Plugin", nothing
// created; empty when `appData` is empty.
std::wstring pluginFolderOf(const std::wstring& appData);
// The per-user plug-in folder below `appData`, each missing level created. The drive root of
// `setupFolder` gets a "Quorvane" folder first, as the installation has always made it; that
// folder may fail (read-only media) without failing this. Empty when `appData` is empty, since
// the folder would otherwise land in the current drive's root.
std::wstring getAppPath(const std::wstring& setupFolder, const std::wstring& appData);
// The value of the environment variable APPDATA; empty when unset.
std::wstring applicationDataVariable();

}  // namespace setup
