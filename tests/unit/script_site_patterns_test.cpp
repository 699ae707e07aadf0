// The site-lock's allow list, page addresses and verdicts as tables of cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/site_lock.h"
#include "script/site_patterns.h"

namespace ofc::test {
namespace {

// Entries that are no pattern make the whole list malformed and name the first such entry.
TEST(SitePatternsTest, MalformedEntriesNameThemselves) {
  // Each list holds one bad entry. malformed names it exactly as written, and the list keeps no
  // patterns at all: in the second case even the sound *.example.com before it is dropped.
  struct Case {
    const char* list;
    const char* malformed;
  };
  const std::vector<Case> cases = {
      {"*", "*"},
      {"*.example.com;portal.*.cn", "portal.*.cn"},
      {"ex*ample.com", "ex*ample.com"},
      {"example.com:8080", "example.com:8080"},
      {"example.com/path", "example.com/path"},
      {"https://", "https://"},
      {"ht tp://example.com", "ht tp://example.com"},
      {"1http://example.com", "1http://example.com"},
      {"*.", "*."},
      {"example..com", "example..com"},
      {"-example.com", "-example.com"},
      {"例子.cn", "例子.cn"},
      {"a.com, b.com", "a.com, b.com"},
  };
  for (const Case& c : cases) {
    const AllowList list = parseAllowList(c.list);
    EXPECT_EQ(list.malformed, c.malformed) << c.list;
    EXPECT_TRUE(list.patterns.empty()) << c.list;
  }
}

TEST(SitePatternsTest, SoundListsKeepEveryEntryAndSkipEmptyOnes) {
  // Entries are trimmed and empty ones skipped. Host and scheme are lowercased, the https entry
  // loses its trailing slash, and a leading "*." sets suffix with a host that has no star. A list
  // of only separators is sound and simply empty.
  const AllowList list =
      parseAllowList(" *.Example.COM ; portal.example.cn;;HTTPS://Secure.example.org/ ;");
  EXPECT_EQ(list.malformed, "");
  ASSERT_EQ(list.patterns.size(), 3u);
  EXPECT_TRUE(list.patterns[0].suffix);
  EXPECT_EQ(list.patterns[0].host, "example.com");
  EXPECT_EQ(list.patterns[1].host, "portal.example.cn");
  EXPECT_EQ(list.patterns[2].scheme, "https");
  EXPECT_EQ(list.patterns[2].host, "secure.example.org");
  EXPECT_TRUE(parseAllowList(" ; ").patterns.empty());
  EXPECT_EQ(parseAllowList(" ; ").malformed, "");
}

// Page addresses against one list: hosts as a browser reads them, never text the page could
// slip past the host.
TEST(SitePatternsTest, PagesMatchByHostAndScheme) {
  // Three patterns: any host below example.com, exactly portal.example.cn in any scheme, and
  // exactly secure.example.org over https only.
  const std::vector<SitePattern> list =
      parseAllowList("*.example.com;portal.example.cn;https://secure.example.org").patterns;
  struct Case {
    const char* url;
    bool allowed;
  };
  // In the last five, portal.example.cn stands only in the user part, after a backslash, query or
  // fragment mark, or in the path. The host read is evil.net each time, so each is refused. A
  // trailing dot on the host still matches.
  const std::vector<Case> cases = {
      {"https://app.example.com/index.html", true},
      {"http://a.b.example.com:8080/x?y#z", true},
      {"HTTP://APP.EXAMPLE.COM/", true},
      {"https://app.example.com./", true},
      {"https://example.com/", false},  // the bare parent is not below itself
      {"https://badexample.com/", false},
      {"https://example.com.evil.net/", false},
      {"http://portal.example.cn/page", true},
      {"ftp://portal.example.cn/", true},  // no scheme in the pattern: any scheme
      {"http://x.portal.example.cn/", false},
      {"https://secure.example.org/login", true},
      {"http://secure.example.org/login", false},
      {"https://user:pw@portal.example.cn/", true},
      {"https://portal.example.cn@evil.net/", false},
      {"https://evil.net\\@portal.example.cn/", false},
      {"https://evil.net?@portal.example.cn/", false},
      {"https://evil.net#@portal.example.cn/", false},
      {"https://evil.net/portal.example.cn", false},
  };
  for (const Case& c : cases) {
    const std::optional<PageOrigin> origin = parsePageAddress(c.url);
    // Every address here must parse, so a wrong verdict can only come from the matching.
    ASSERT_TRUE(origin) << c.url;
    EXPECT_EQ(matchesAllowList(list, *origin), c.allowed) << c.url;
  }
}

TEST(SitePatternsTest, AddressesWithoutAReadableHost) {
  // These are refused for having no scheme or no authority, a single slash, an IPv6 literal, a bad
  // port, a space, a non-ASCII host or an encoded dot.
  for (const char* url : {"", "example.com", "about:blank", "file:///C:/page.html", "http:/x.com/",
                          "javascript:alert(1)", "http://[::1]/", "http://a.com:80x/",
                          "http://exa mple.com/", "http://例子.cn/", "http://a.com%2eevil.net/"}) {
    EXPECT_FALSE(parsePageAddress(url)) << url;
  }
  // The user part and port are dropped, while scheme and host are lowercased.
  const std::optional<PageOrigin> origin = parsePageAddress("HTTPS://User@Host.Example.COM:443");
  ASSERT_TRUE(origin);
  EXPECT_EQ(origin->scheme, "https");
  EXPECT_EQ(origin->host, "host.example.com");
}

// A domain is accepted if it is the host itself or a parent of two or more labels, in any case. It
// must end on a label boundary (xample.com fails) and carry no leading or trailing dot. The host
// localhost passes as itself, though it has one label.
TEST(SitePatternsTest, ParentDomainsOfAHost) {
  struct Case {
    const char* domain;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"a.b.example.com", true},
      {"A.B.Example.com", true},
      {"b.example.com", true},
      {"example.com", true},
      {"com", false},
      {"", false},
      {"c.b.example.com", false},
      {"xample.com", false},
      {".example.com", false},
      {"example.com.", false},
      {"other.org", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isHostOrParentDomain(c.domain, {"https", "a.b.example.com"}), c.accepted) << c.domain;
  }
  EXPECT_TRUE(isHostOrParentDomain("localhost", {"http", "localhost"}));
}

TEST(SiteVerdictTest, SettingsAndPageDecide) {
  SiteLockSettings off;
  SiteLockSettings on;
  on.enabled = true;
  on.allow = parseAllowList("*.example.com");
  // The \x01 byte makes the list malformed; the refusal shows it as '?'.
  SiteLockSettings malformed;
  malformed.enabled = true;
  malformed.allow = parseAllowList("*.example.com;bad entry\x01");
  struct Case {
    const char* name;
    const SiteLockSettings& settings;
    PageSite site;
    bool allowed;
    std::string refusal;
  };
  // No page is allowed even with a malformed list. With a readable page, the malformed list
  // refuses it before any matching. An address without a host refuses with the same text as an
  // unreadable page.
  const std::vector<Case> cases = {
      {"no lock, unreadable page", off, PageSite::unreadable(), true, ""},
      {"no lock, any page", off, PageSite::address("https://evil.net/"), true, ""},
      {"no page", on, PageSite::none(), true, ""},
      {"no page, malformed list", malformed, PageSite::none(), true, ""},
      {"allowed page", on, PageSite::address("https://app.example.com/"), true, ""},
      {"refused page", on, PageSite::address("https://evil.net/x"), false,
       "当前网页（evil.net）不在允许使用本插件的站点之列，插件拒绝服务。"},
      {"unreadable page", on, PageSite::unreadable(), false,
       "无法取得当前网页的地址，插件拒绝服务。"},
      {"address without host", on, PageSite::address("about:blank"), false,
       "无法取得当前网页的地址，插件拒绝服务。"},
      {"malformed list", malformed, PageSite::address("https://app.example.com/"), false,
       "ofcache.ini 中 [sitelock] 的 allow 设置有误（bad entry?），插件拒绝服务。"},
  };
  for (const Case& c : cases) {
    const SiteVerdict verdict = decideSite(c.settings, c.site);
    EXPECT_EQ(verdict.allowed, c.allowed) << c.name;
    EXPECT_EQ(verdict.refusal, c.refusal) << c.name;
    // pageHost stays empty in every case here, none of which sets bindDomain.
    EXPECT_EQ(verdict.pageHost, "") << c.name;
  }
}

TEST(SiteVerdictTest, BoundDomainsStayWithinThePage) {
  SiteLockSettings settings;
  settings.enabled = true;
  settings.allow = parseAllowList("*.example.com");
  settings.bindDomain = true;
  const SiteVerdict verdict = decideSite(settings, PageSite::address("https://App.Example.com/"));
  ASSERT_TRUE(verdict.allowed);
  // boundDomain keeps its argument, spelled as given, when that argument is the page host or one
  // of its parents; otherwise it returns the host. With no page, the argument passes unchanged.
  EXPECT_EQ(verdict.boundDomain("Example.com"), "Example.com");
  EXPECT_EQ(verdict.boundDomain("app.example.com"), "app.example.com");
  EXPECT_EQ(verdict.boundDomain("other.example.com"), "app.example.com");
  EXPECT_EQ(verdict.boundDomain("com"), "app.example.com");
  EXPECT_EQ(verdict.boundDomain(""), "app.example.com");
  EXPECT_EQ(decideSite(settings, PageSite::none()).boundDomain("other.org"), "other.org");
}

TEST(SiteVerdictTest, LongMalformedEntriesAreShownCut) {
  SiteLockSettings settings;
  settings.enabled = true;
  // The entry is forty x's, one multi-byte character and two hundred stars. Even with an
  // unreadable page, the refusal names the malformed entry cut after twenty-one stars, with an
  // ellipsis, and keeps the character whole.
  settings.allow = parseAllowList(std::string(40, 'x') + "的" + std::string(200, '*'));
  const std::string refusal = decideSite(settings, PageSite::unreadable()).refusal;
  EXPECT_NE(refusal.find(std::string(40, 'x') + "的" + std::string(21, '*') + "…"),
            std::string::npos)
      << refusal;
  EXPECT_EQ(refusal.find(std::string(22, '*')), std::string::npos) << refusal;
}

}  // namespace
}  // namespace ofc::test
