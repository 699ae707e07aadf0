/* Written in C so that each object fills only the entries of its interface tables that a control
   calls, by name; a call of any other entry would be a fault of the control under test. */
#define CINTERFACE
#define COBJMACROS
#include "page_objects.h"

#include <exdisp.h>
#include <mshtml.h>
#include <oleidl.h>
#include <stddef.h>

/* The browser interface must stay the first member, because the AddRef, Release and
   get_LocationURL entries cast the interface pointer straight to PageBrowser. The count starts at
   1 for the creator, and url is an owned BSTR that is freed with the block on the last release. */
typedef struct {
  IWebBrowser2 browser;
  LONG references;
  BSTR url;
} PageBrowser;

/* Both interface members share one reference count, so a reference taken through either pointer
   keeps the whole block alive. The document comes first, so documentOf is a plain cast; the
   container is reached by subtracting its offset. */
typedef struct {
  IHTMLDocument2 document;
  IOleContainer container;
  LONG references;
  BSTR url;
} PageDocument;

/* Each successful read hands the caller a new BSTR that the caller owns. A missing or zero-length
   address gives E_FAIL with *address set to NULL, so a control sees a failed read rather than an
   empty address. */
static HRESULT copyAddress(BSTR url, BSTR* address) {
  if (!address) return E_POINTER;
  *address = NULL;
  if (!url || SysStringLen(url) == 0) return E_FAIL;
  *address = SysAllocStringLen(url, SysStringLen(url));
  return *address ? S_OK : E_OUTOFMEMORY;
}

/* The browser object. */

static HRESULT STDMETHODCALLTYPE browserQueryInterface(IWebBrowser2* self, REFIID riid,
                                                       void** object) {
  if (!object) return E_POINTER;
  /* One table serves IWebBrowser2 and the older interfaces it extends, so all four IIDs get the
     same pointer with one more reference; any other IID gets NULL and E_NOINTERFACE. */
  if (IsEqualIID(riid, &IID_IUnknown) || IsEqualIID(riid, &IID_IWebBrowser2) ||
      IsEqualIID(riid, &IID_IWebBrowserApp) || IsEqualIID(riid, &IID_IWebBrowser)) {
    *object = self;
    IWebBrowser2_AddRef(self);
    return S_OK;
  }
  *object = NULL;
  return E_NOINTERFACE;
}

static ULONG STDMETHODCALLTYPE browserAddRef(IWebBrowser2* self) {
  return (ULONG)InterlockedIncrement(&((PageBrowser*)self)->references);
}

static ULONG STDMETHODCALLTYPE browserRelease(IWebBrowser2* self) {
  PageBrowser* browser = (PageBrowser*)self;
  const LONG left = InterlockedDecrement(&browser->references);
  /* The last release frees the address and then the block with CoTaskMemFree, which matches the
     CoTaskMemAlloc in ofcNewPageBrowser. */
  if (left == 0) {
    SysFreeString(browser->url);
    CoTaskMemFree(browser);
  }
  return (ULONG)left;
}

static HRESULT STDMETHODCALLTYPE browserLocationURL(IWebBrowser2* self, BSTR* address) {
  return copyAddress(((PageBrowser*)self)->url, address);
}

/* The table has static storage, so every entry not named here is zero. */
static IWebBrowser2Vtbl browserTable = {
    .QueryInterface = browserQueryInterface,
    .AddRef = browserAddRef,
    .Release = browserRelease,
    .get_LocationURL = browserLocationURL,
};

IUnknown* ofcNewPageBrowser(const wchar_t* url) {
  PageBrowser* browser = (PageBrowser*)CoTaskMemAlloc(sizeof(PageBrowser));
  if (!browser) return NULL;
  browser->browser.lpVtbl = &browserTable;
  browser->references = 1;
  /* SysAllocString copies up to the NUL. A null url yields a NULL BSTR, which copyAddress answers
     with E_FAIL. */
  browser->url = SysAllocString(url);
  return (IUnknown*)&browser->browser;
}

/* The document, which is also the client site's container. */

static PageDocument* documentOf(IHTMLDocument2* self) {
  return (PageDocument*)self;
}

static PageDocument* containerOf(IOleContainer* self) {
  /* The containing block is recovered by subtracting the container's offset. On 64-bit builds this
     is 8 bytes, one vtable pointer past the document member. */
  return (PageDocument*)((char*)self - offsetof(PageDocument, container));
}

static HRESULT queryDocument(PageDocument* document, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  /* Both interfaces route through here, so asking for IUnknown from either one always gives the
     document pointer. IParseDisplayName maps to the container, because IOleContainer derives from
     it. */
  if (IsEqualIID(riid, &IID_IUnknown) || IsEqualIID(riid, &IID_IHTMLDocument2) ||
      IsEqualIID(riid, &IID_IHTMLDocument)) {
    *object = &document->document;
  } else if (IsEqualIID(riid, &IID_IOleContainer) || IsEqualIID(riid, &IID_IParseDisplayName)) {
    *object = &document->container;
  } else {
    *object = NULL;
    return E_NOINTERFACE;
  }
  /* The shared count is raised directly, whichever interface is returned. */
  InterlockedIncrement(&document->references);
  return S_OK;
}

static ULONG releaseDocument(PageDocument* document) {
  const LONG left = InterlockedDecrement(&document->references);
  if (left == 0) {
    SysFreeString(document->url);
    CoTaskMemFree(document);
  }
  return (ULONG)left;
}

static HRESULT STDMETHODCALLTYPE documentQueryInterface(IHTMLDocument2* self, REFIID riid,
                                                        void** object) {
  return queryDocument(documentOf(self), riid, object);
}

static ULONG STDMETHODCALLTYPE documentAddRef(IHTMLDocument2* self) {
  return (ULONG)InterlockedIncrement(&documentOf(self)->references);
}

static ULONG STDMETHODCALLTYPE documentRelease(IHTMLDocument2* self) {
  return releaseDocument(documentOf(self));
}

static HRESULT STDMETHODCALLTYPE documentURL(IHTMLDocument2* self, BSTR* address) {
  return copyAddress(documentOf(self)->url, address);
}

static IHTMLDocument2Vtbl documentTable = {
    .QueryInterface = documentQueryInterface,
    .AddRef = documentAddRef,
    .Release = documentRelease,
    .get_URL = documentURL,
};

static HRESULT STDMETHODCALLTYPE containerQueryInterface(IOleContainer* self, REFIID riid,
                                                         void** object) {
  return queryDocument(containerOf(self), riid, object);
}

static ULONG STDMETHODCALLTYPE containerAddRef(IOleContainer* self) {
  return (ULONG)InterlockedIncrement(&containerOf(self)->references);
}

static ULONG STDMETHODCALLTYPE containerRelease(IOleContainer* self) {
  return releaseDocument(containerOf(self));
}

static HRESULT STDMETHODCALLTYPE containerParseDisplayName(IOleContainer* self, IBindCtx* context,
                                                           LPOLESTR name, ULONG* eaten,
                                                           IMoniker** moniker) {
  (void)self;
  (void)context;
  (void)name;
  (void)eaten;
  if (moniker) *moniker = NULL;
  /* ParseDisplayName and EnumObjects both clear their out pointer and report E_NOTIMPL. */
  return E_NOTIMPL;
}

static HRESULT STDMETHODCALLTYPE containerEnumObjects(IOleContainer* self, DWORD flags,
                                                      IEnumUnknown** objects) {
  (void)self;
  (void)flags;
  if (objects) *objects = NULL;
  return E_NOTIMPL;
}

static HRESULT STDMETHODCALLTYPE containerLockContainer(IOleContainer* self, BOOL lock) {
  (void)self;
  (void)lock;
  /* LockContainer accepts every call and holds nothing; the reference count alone decides the
     block's lifetime. */
  return S_OK;
}

static IOleContainerVtbl containerTable = {
    .QueryInterface = containerQueryInterface,
    .AddRef = containerAddRef,
    .Release = containerRelease,
    .ParseDisplayName = containerParseDisplayName,
    .EnumObjects = containerEnumObjects,
    .LockContainer = containerLockContainer,
};

IUnknown* ofcNewPageDocument(const wchar_t* url) {
  PageDocument* document = (PageDocument*)CoTaskMemAlloc(sizeof(PageDocument));
  if (!document) return NULL;
  document->document.lpVtbl = &documentTable;
  document->container.lpVtbl = &containerTable;
  document->references = 1;
  document->url = SysAllocString(url);
  /* The caller gets the document pointer, so its final Release goes through documentRelease. The
     container is reached with QueryInterface. */
  return (IUnknown*)&document->document;
}
