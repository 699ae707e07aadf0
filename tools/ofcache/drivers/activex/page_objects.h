// The page as a browser shows it to an embedded control, for the ActiveX driver: a browser
// object whose LocationURL and a document (also the client site's container) whose URL are the
// page's address. Only the members a control reads answer; the others are left out. Windows only.
#pragma once

#include <windows.h>

#include <unknwn.h>

#ifdef __cplusplus
extern "C" {
#endif

// A new object with one reference. An empty url: the address cannot be read (E_FAIL).
IUnknown* ofcNewPageBrowser(const wchar_t* url);
// Answers IOleContainer and IHTMLDocument2.
IUnknown* ofcNewPageDocument(const wchar_t* url);

#ifdef __cplusplus
}
#endif
