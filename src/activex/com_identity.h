// The control's COM identity: class ids, interface ids, type library id and version, ProgID,
// type names and misc status. The ids are those of the IDL (QuorvaneOfflineCache.idl), by way of
// the header widl generates from it (defined in control_guids.cpp); a test compares the version
// and locale with the library the build embeds.
#pragma once

#include <windows.h>

#include "QuorvaneOfflineCache_h.h"

namespace ofc::ax {

inline constexpr const GUID& kLibraryId = LIBID_QuorvaneOfflineCacheLib;
constexpr WORD kLibraryMajor = 1;
constexpr WORD kLibraryMinor = 0;
constexpr LCID kLibraryLocale = 0x0409;

inline constexpr const GUID& kDispatchId = DIID__DQuorvaneOfflineCache;
inline constexpr const GUID& kEventsId = DIID__DQuorvaneOfflineCacheEvents;
inline constexpr const GUID& kControlClassId = CLSID_QuorvaneOfflineCache;
inline constexpr const GUID& kPropertyPageClassId = CLSID_QuorvaneOfflineCachePropPage;

constexpr const wchar_t* kControlProgId = L"QUORVANEOFFLINEC.QuorvaneOfflineCCtrl.1";
constexpr const wchar_t* kControlTypeName = L"QuorvaneOfflineCache Control";
constexpr const wchar_t* kPropertyPageTypeName = L"QuorvaneOfflineCache Property Page";

// ACTIVATEWHENVISIBLE | SETCLIENTSITEFIRST | INSIDEOUT | CANTLINKINSIDE | RECOMPOSEONRESIZE
constexpr DWORD kMiscStatus = 131473;
// The toolbox picture: bitmap resource 1.
constexpr int kToolboxBitmapId = 1;

}  // namespace ofc::ax
