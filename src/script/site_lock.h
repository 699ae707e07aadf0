// The site-lock: which pages may use the plug-in, read from the [sitelock] section of the
// ofcache.ini in the store folder ("allow" holds the allow list of site_patterns.h, "bindDomain=1"
// binds DoMain to the page). Without an allow list every page may, as before the lock existed.
// The page's address always comes from the browser (the binding asks it), never from the page.
#pragma once

#include <functional>
#include <string>

#include "platform/ini_files.h"
#include "script/site_patterns.h"

namespace ofc {

// What the host told the binding about the page the object is on.
struct PageSite {
  enum class Kind {
    None,        // the host offers no page at all (a local script host): trusted like the host
    Unreadable,  // a page is there but its address could not be read
    Address,     // url holds the page's address
  };
  Kind kind = Kind::None;
  std::string url;  // UTF-8

  static PageSite none() { return {}; }
  static PageSite unreadable() { return {Kind::Unreadable, {}}; }
  static PageSite address(std::string url) { return {Kind::Address, std::move(url)}; }
};

// Asks the host for the page when the site-lock needs it; empty: the host offers no page.
using PageSiteSource = std::function<PageSite()>;

struct SiteLockSettings {
  bool enabled = false;  // an allow list is configured (possibly a malformed one)
  AllowList allow;
  bool bindDomain = false;
};

// Reads the section from storeFolder + "ofcache.ini"; not enabled when no folder is known.
SiteLockSettings readSiteLockSettings(IniFiles& ini, const std::string& storeFolder);

struct SiteVerdict {
  bool allowed = true;
  std::string refusal;      // the last-error text of every call on a refused page
  std::string pageHost;     // the page's host when domains are bound to it; empty otherwise
  std::string refusedHost;  // the host of a page refused for it, for the diagnostic log

  // DoMain as the page may use it: with domains bound, a domain that is neither the page's host
  // nor a parent domain of it becomes the page's host; otherwise the text unchanged.
  std::string boundDomain(const std::string& domain) const;
};

SiteVerdict decideSite(const SiteLockSettings& settings, const PageSite& site);
// The same, asking the source only when a lock is configured.
SiteVerdict decideSite(const SiteLockSettings& settings, const PageSiteSource& source);

}  // namespace ofc
