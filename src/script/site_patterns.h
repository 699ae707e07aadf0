// The site-lock's allow list and the page addresses it is matched against. A list is entries
// separated by ';': an exact host ("portal.example.cn"), a "*." suffix ("*.example.com" matches
// every host below example.com, not example.com itself), each optionally behind a scheme
// ("https://secure.example.org"); hosts compare ignoring ASCII case. Nothing else is a pattern:
// other wildcards, ports, paths or characters that no host name holds make the list malformed.
// Pure functions; thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ofc {

struct SitePattern {
  std::string scheme;  // lower case; empty matches every scheme
  std::string host;    // lower case, without the "*." of a suffix pattern
  bool suffix = false;
};

struct AllowList {
  std::vector<SitePattern> patterns;
  std::string malformed;  // the first entry that is no pattern; empty when the list is sound
};

AllowList parseAllowList(std::string_view text);

// The scheme and host of a page address, both lower case, as a browser reads them: user
// information, port, path, query and fragment left out; '\' ends the host as '/' does.
struct PageOrigin {
  std::string scheme;
  std::string host;
};

// Nothing when the address has no scheme or no host, or a host no host name could be.
std::optional<PageOrigin> parsePageAddress(std::string_view address);

bool matchesAllowList(const std::vector<SitePattern>& patterns, const PageOrigin& page);

// True when domain (compared ignoring ASCII case) is the page's host itself or a parent domain of
// it of at least two labels: "b.example.com" and "example.com" for "a.b.example.com", never "com".
bool isHostOrParentDomain(std::string_view domain, const PageOrigin& page);

}  // namespace ofc
