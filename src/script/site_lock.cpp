/*
 * Reads the site-lock settings from ofcache.ini in the store folder and judges a page against
 * them. decideSite checks in this order. With the lock off or no page offered, the page is
 * allowed. A malformed list refuses. An address that does not parse refuses. A host that is not on
 * the list refuses and is named. Otherwise the page is allowed, and with bindDomain its host is
 * kept for boundDomain.
 */
#include "script/site_lock.h"

namespace ofc {
namespace {

constexpr size_t kShownEntryBytes = 64;

const char kRefusedPage[] = "当前网页（%s）不在允许使用本插件的站点之列，插件拒绝服务。";
const char kUnreadablePage[] = "无法取得当前网页的地址，插件拒绝服务。";
const char kMalformedList[] = "ofcache.ini 中 [sitelock] 的 allow 设置有误（%s），插件拒绝服务。";

std::string withText(const char* format, std::string_view text) {
  std::string message(format);
  // Only the first %s is replaced; each format here holds exactly one.
  message.replace(message.find("%s"), 2, text);
  return message;
}

// An entry as the message shows it: bounded, control characters as '?', a UTF-8 sequence never
// cut in two.
std::string shownEntry(const std::string& entry) {
  std::string shown;
  for (size_t i = 0; i < entry.size(); ++i) {
    const auto c = static_cast<unsigned char>(entry[i]);
    // The loop stops only at a byte that begins a character, so a multi-byte sequence started
    // before the 64-byte bound is finished and the text can run a few bytes past it.
    if (shown.size() >= kShownEntryBytes && (c & 0xC0) != 0x80) return shown + "…";
    shown += c < 0x20 || c == 0x7F ? '?' : entry[i];
  }
  return shown;
}

}  // namespace

SiteLockSettings readSiteLockSettings(IniFiles& ini, const std::string& storeFolder) {
  SiteLockSettings settings;
  if (storeFolder.empty()) return settings;
  const std::string path = storeFolder + "ofcache.ini";
  const std::string allow = ini.getString("sitelock", "allow", "", path);
  settings.allow = parseAllowList(allow);
  // A list with a malformed entry holds no patterns but still turns the lock on, so it refuses
  // pages instead of letting every page through.
  settings.enabled = !settings.allow.patterns.empty() || !settings.allow.malformed.empty();
  settings.bindDomain = ini.getInt("sitelock", "bindDomain", 0, path) == 1;
  return settings;
}

SiteVerdict decideSite(const SiteLockSettings& settings, const PageSite& site) {
  SiteVerdict verdict;
  if (!settings.enabled || site.kind == PageSite::Kind::None) return verdict;
  verdict.allowed = false;
  if (!settings.allow.malformed.empty()) {
    verdict.refusal = withText(kMalformedList, shownEntry(settings.allow.malformed));
    return verdict;
  }
  const std::optional<PageOrigin> origin =
      site.kind == PageSite::Kind::Address ? parsePageAddress(site.url) : std::nullopt;
  if (!origin) {
    verdict.refusal = kUnreadablePage;
    return verdict;
  }
  if (!matchesAllowList(settings.allow.patterns, *origin)) {
    verdict.refusal = withText(kRefusedPage, origin->host);
    verdict.refusedHost = origin->host;
    return verdict;
  }
  verdict.allowed = true;
  if (settings.bindDomain) verdict.pageHost = origin->host;
  return verdict;
}

SiteVerdict decideSite(const SiteLockSettings& settings, const PageSiteSource& source) {
  if (!settings.enabled || !source) return SiteVerdict();
  return decideSite(settings, source());
}

std::string SiteVerdict::boundDomain(const std::string& domain) const {
  // With "a.example.com" bound, DoMain "example.com" stays as it is, while "other.org" becomes
  // "a.example.com".
  if (pageHost.empty() || isHostOrParentDomain(domain, PageOrigin{{}, pageHost})) return domain;
  return pageHost;
}

}  // namespace ofc
