/*
 * Finds the address of the page that hosts the control by asking the host, not the page. It tries
 * the client site's container as an HTML document first, then the browser object reached through
 * the site's service provider. A shared helper turns either BSTR getter's result into a PageSite,
 * so both paths report a failed or empty read the same way.
 */
#include "activex/page_address.h"

#include <exdisp.h>
#include <mshtml.h>
#include <oleidl.h>
#include <servprov.h>
#include <shlguid.h>

#include "activex/com_ptr.h"
#include "platform/code_pages.h"

namespace ofc::ax {
namespace {

// A page address read through a BSTR getter: Unreadable when the call fails or gives nothing.
template <typename Read>
PageSite addressFrom(Read read) {
  // Starts null so the SysFreeString below does nothing when the getter fails without writing
  // anything.
  BSTR address = nullptr;
  const HRESULT result = read(&address);
  PageSite site = PageSite::unreadable();
  // A zero-length BSTR counts as unreadable too, so an empty URL never becomes an address.
  if (SUCCEEDED(result) && address && SysStringLen(address) > 0) {
    site = PageSite::address(utf16ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(address), SysStringLen(address))));
  }
  // Freed on every path, because the getter's BSTR belongs to the caller.
  SysFreeString(address);
  return site;
}

}  // namespace

PageSite pageSiteOf(IUnknown* site) {
  if (!site) return PageSite::none();
  ComPtr<IOleClientSite> clientSite;
  ComPtr<IOleContainer> container;
  ComPtr<IHTMLDocument2> document;
  // Each step runs only if the one before succeeded; a container that is not an HTML document
  // falls through to the browser path.
  if (SUCCEEDED(site->QueryInterface(IID_IOleClientSite, clientSite.putVoid())) &&
      SUCCEEDED(clientSite->GetContainer(container.put())) && container.get() &&
      SUCCEEDED(container->QueryInterface(IID_IHTMLDocument2, document.putVoid()))) {
    return addressFrom([&](BSTR* address) { return document->get_URL(address); });
  }
  ComPtr<IServiceProvider> services;
  ComPtr<IWebBrowser2> browser;
  if (SUCCEEDED(site->QueryInterface(IID_IServiceProvider, services.putVoid())) &&
      SUCCEEDED(services->QueryService(SID_SWebBrowserApp, IID_IWebBrowser2, browser.putVoid())) &&
      browser.get()) {
    return addressFrom([&](BSTR* address) { return browser->get_LocationURL(address); });
  }
  // A site that offers neither path gives None rather than Unreadable.
  return PageSite::none();
}

}  // namespace ofc::ax
