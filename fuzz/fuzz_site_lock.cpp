// Fuzz target: the site-lock's allow list, page addresses and verdicts on any text. Beyond not
// crashing: a pattern or page host is a lower-case host name; a page the list allows has a host
// that is a pattern's host or below a suffix pattern's; a bound domain is the page's host or a
// parent domain of it; a refusal of valid UTF-8 settings is valid UTF-8.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/code_pages.h"
#include "script/site_lock.h"
#include "script/site_patterns.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool isLowerHostText(std::string_view host) {
  if (host.empty() || host.front() == '.' || host.back() == '.') return false;
  for (char c : host) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.')) return false;
  }
  return true;
}

bool isValidUtf8(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    if (ofc::decodeUtf8(text, pos) == 0xFFFD) return false;
  }
  return true;
}

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string allow = input.ConsumeRandomLengthString(512);
  const std::string url = input.ConsumeRandomLengthString(512);
  const std::string domain = input.ConsumeRemainingBytesAsString();

  ofc::SiteLockSettings settings;
  settings.allow = ofc::parseAllowList(allow);
  settings.enabled = !settings.allow.patterns.empty() || !settings.allow.malformed.empty();
  settings.bindDomain = true;
  require(settings.allow.malformed.empty() || settings.allow.patterns.empty());
  for (const ofc::SitePattern& pattern : settings.allow.patterns) {
    require(isLowerHostText(pattern.host));
  }

  const std::optional<ofc::PageOrigin> origin = ofc::parsePageAddress(url);
  if (origin) {
    require(isLowerHostText(origin->host));
    if (ofc::matchesAllowList(settings.allow.patterns, *origin)) {
      bool covered = false;
      for (const ofc::SitePattern& pattern : settings.allow.patterns) {
        covered = covered || origin->host == pattern.host ||
                  (pattern.suffix && endsWith(origin->host, "." + pattern.host));
      }
      require(covered);
    }
  }

  const ofc::SiteVerdict verdict = ofc::decideSite(settings, ofc::PageSite::address(url));
  require(verdict.allowed == verdict.refusal.empty());
  if (verdict.allowed && settings.enabled) {
    require(origin && verdict.pageHost == origin->host);
    const std::string bound = verdict.boundDomain(domain);
    require(bound == domain || bound == verdict.pageHost);
    require(ofc::isHostOrParentDomain(bound, *origin));
  }
  if (!verdict.allowed && isValidUtf8(allow)) require(isValidUtf8(verdict.refusal));
  return 0;
}
