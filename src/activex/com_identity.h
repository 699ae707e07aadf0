// The control's COM identity: class ids, interface ids, type library id and version, ProgID,
// type names and misc status. The type library (QuorvaneOfflineCache.idl) declares the same
// ids; a test compares them with the library the build embeds.
#pragma once

#include <windows.h>

namespace ofc::ax {

// {3D593F0F-42EA-447E-8EB2-C44FD15CE959}
constexpr GUID kLibraryId = {
    0x3d593f0f, 0x42ea, 0x447e, {0x8e, 0xb2, 0xc4, 0x4f, 0xd1, 0x5c, 0xe9, 0x59}};
constexpr WORD kLibraryMajor = 1;
constexpr WORD kLibraryMinor = 0;
constexpr LCID kLibraryLocale = 0x0409;

// _DQuorvaneOfflineCache {A0CA6F19-576C-456E-B4BF-19FDF5EFEC3C}
constexpr GUID kDispatchId = {
    0xa0ca6f19, 0x576c, 0x456e, {0xb4, 0xbf, 0x19, 0xfd, 0xf5, 0xef, 0xec, 0x3c}};
// _DQuorvaneOfflineCacheEvents {0095C8B1-C546-4A5F-A371-34A5307A23CC}
constexpr GUID kEventsId = {
    0x0095c8b1, 0xc546, 0x4a5f, {0xa3, 0x71, 0x34, 0xa5, 0x30, 0x7a, 0x23, 0xcc}};
// The control class {D185F10B-07E5-41E0-838F-98F4CFA3B6EE}
constexpr GUID kControlClassId = {
    0xd185f10b, 0x07e5, 0x41e0, {0x83, 0x8f, 0x98, 0xf4, 0xcf, 0xa3, 0xb6, 0xee}};
// The property page class {EB86ECAA-1BD4-45BB-B6E2-FC9F927DBD07}
constexpr GUID kPropertyPageClassId = {
    0xeb86ecaa, 0x1bd4, 0x45bb, {0xb6, 0xe2, 0xfc, 0x9f, 0x92, 0x7d, 0xbd, 0x07}};

constexpr const wchar_t* kControlProgId = L"QUORVANEOFFLINEC.QuorvaneOfflineCCtrl.1";
constexpr const wchar_t* kControlTypeName = L"QuorvaneOfflineCache Control";
constexpr const wchar_t* kPropertyPageTypeName = L"QuorvaneOfflineCache Property Page";

// ACTIVATEWHENVISIBLE | SETCLIENTSITEFIRST | INSIDEOUT | CANTLINKINSIDE | RECOMPOSEONRESIZE
constexpr DWORD kMiscStatus = 131473;
// The toolbox picture: bitmap resource 1.
constexpr int kToolboxBitmapId = 1;

}  // namespace ofc::ax
