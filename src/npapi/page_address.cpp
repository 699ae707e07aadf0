#include "npapi/page_address.h"

#include <optional>
#include <string>

#include "npapi/module_state.h"

namespace ofc::np {
namespace {

// A property of a browser object; the caller releases the value. False, with a void value, when
// the browser does not give it.
bool readProperty(const NPNetscapeFuncs& browser, NPP npp, NPObject* object, const char* name,
                  NPVariant& value) {
  value = NPVariant{};
  const NPIdentifier identifier = browser.getstringidentifier(name);
  if (!identifier || !browser.getproperty(npp, object, identifier, &value)) {
    value = NPVariant{};
    return false;
  }
  return true;
}

// The document's origin ("https://host[:port]"), when the browser answers it.
std::optional<std::string> documentOrigin(const NPNetscapeFuncs& browser, NPP npp) {
  if (!browser.getvalue || !browser.memfree) return std::nullopt;
  char* origin = nullptr;
  if (browser.getvalue(npp, kDocumentOrigin, &origin) != kNoError || !origin) return std::nullopt;
  std::string text(origin);
  browser.memfree(origin);
  return text;
}

}  // namespace

PageSite pageSiteOf(NPP npp) {
  const NPNetscapeFuncs& browser = browserFunctions();
  if (const auto origin = documentOrigin(browser, npp)) {
    // An opaque origin (a sandboxed frame, a data: page) names no site.
    return origin->empty() || *origin == "null" ? PageSite::unreadable()
                                                : PageSite::address(*origin);
  }
  if (!browser.getvalue || !browser.getproperty || !browser.getstringidentifier ||
      !browser.releaseobject || !browser.releasevariantvalue) {
    return PageSite::unreadable();
  }
  NPObject* window = nullptr;
  if (browser.getvalue(npp, kWindowNPObject, &window) != kNoError || !window) {
    return PageSite::unreadable();
  }
  NPVariant location;
  const bool hasLocation = readProperty(browser, npp, window, "location", location);
  browser.releaseobject(window);
  if (!hasLocation || location.type != NPVariantType::Object || !location.value.objectValue) {
    browser.releasevariantvalue(&location);
    return PageSite::unreadable();
  }
  NPVariant href;
  const bool hasHref = readProperty(browser, npp, location.value.objectValue, "href", href);
  browser.releasevariantvalue(&location);
  PageSite site = PageSite::unreadable();
  if (hasHref && href.type == NPVariantType::String && href.value.stringValue.UTF8Length > 0 &&
      href.value.stringValue.UTF8Characters) {
    site = PageSite::address(
        std::string(href.value.stringValue.UTF8Characters, href.value.stringValue.UTF8Length));
  }
  browser.releasevariantvalue(&href);
  return site;
}

}  // namespace ofc::np
