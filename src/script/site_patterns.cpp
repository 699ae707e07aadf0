/*
 * Parses allow-list entries and page addresses into a lower-case scheme and host, then compares
 * them. parseAllowList splits the text on ';' and hands each trimmed entry to parsePattern, which
 * strips an optional scheme, one trailing '/' and a "*." prefix, then requires a host name.
 * parsePageAddress reduces a browser address to its host. matchesAllowList and
 * isHostOrParentDomain compare by equality or by a suffix that starts with '.'.
 */
#include "script/site_patterns.h"

#include <algorithm>

namespace ofc {
namespace {

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerText(std::string_view text) {
  std::string lower(text);
  // Only ASCII letters change; the bytes of UTF-8 sequences pass through unchanged.
  std::transform(lower.begin(), lower.end(), lower.begin(), lowerAscii);
  return lower;
}

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// A scheme as addresses spell it: a letter, then letters, digits, '+', '-' or '.'.
bool isScheme(std::string_view text) {
  if (text.empty() || !isLetter(text.front())) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return isLetter(c) || isDigit(c) || c == '+' || c == '-' || c == '.';
  });
}

// Dot-separated labels of letters, digits and '-' (what a browser puts in an address; a
// international name arrives in its ASCII form), none empty, none starting or ending with '-'.
bool isHostName(std::string_view host) {
  // 253 bytes for a whole name and 63 for a label are the DNS limits.
  if (host.empty() || host.size() > 253) return false;
  size_t start = 0;
  while (true) {
    const size_t dot = host.find('.', start);
    const std::string_view label =
        host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
      return false;
    if (!std::all_of(label.begin(), label.end(),
                     [](char c) { return isLetter(c) || isDigit(c) || c == '-'; }))
      return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

std::optional<SitePattern> parsePattern(std::string_view entry) {
  SitePattern pattern;
  const size_t schemeEnd = entry.find("://");
  if (schemeEnd != std::string_view::npos) {
    if (!isScheme(entry.substr(0, schemeEnd))) return std::nullopt;
    pattern.scheme = lowerText(entry.substr(0, schemeEnd));
    entry.remove_prefix(schemeEnd + 3);
  }
  if (!entry.empty() && entry.back() == '/') entry.remove_suffix(1);
  if (entry.substr(0, 2) == "*.") {
    pattern.suffix = true;
    entry.remove_prefix(2);
  }
  if (!isHostName(entry)) return std::nullopt;
  pattern.host = lowerText(entry);
  return pattern;
}

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

AllowList parseAllowList(std::string_view text) {
  AllowList list;
  while (!text.empty()) {
    const size_t end = text.find(';');
    const std::string_view entry = trimmed(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Empty entries, as in "a.com;;b.com" or after a trailing ';', are skipped.
    if (entry.empty()) continue;
    std::optional<SitePattern> pattern = parsePattern(entry);
    if (!pattern) {
      // One bad entry discards the patterns already read, so a malformed list never allows part of
      // what it names.
      list.patterns.clear();
      list.malformed = std::string(entry);
      return list;
    }
    list.patterns.push_back(std::move(*pattern));
  }
  return list;
}

std::optional<PageOrigin> parsePageAddress(std::string_view address) {
  const size_t schemeEnd = address.find(':');
  if (schemeEnd == std::string_view::npos || !isScheme(address.substr(0, schemeEnd)))
    return std::nullopt;
  PageOrigin origin;
  origin.scheme = lowerText(address.substr(0, schemeEnd));
  std::string_view rest = address.substr(schemeEnd + 1);
  // Browsers read '\' as '/' after the scheme of an address with a host.
  const auto isSlash = [](char c) { return c == '/' || c == '\\'; };
  // "//" must follow the scheme, so "about:blank" or "mailto:x" has no origin.
  if (rest.size() < 2 || !isSlash(rest[0]) || !isSlash(rest[1])) return std::nullopt;
  rest.remove_prefix(2);
  std::string_view authority = rest.substr(0, rest.find_first_of("/\\?#"));
  const size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (!authority.empty() && authority.front() == '[') return std::nullopt;  // an IPv6 literal
  const size_t colon = authority.find(':');
  if (colon != std::string_view::npos) {
    const std::string_view port = authority.substr(colon + 1);
    // An empty port, as in "host:", passes; any non-digit after the colon refuses the address.
    if (!std::all_of(port.begin(), port.end(), isDigit)) return std::nullopt;
    authority = authority.substr(0, colon);
  }
  // One trailing dot of a fully qualified name, as in "example.com.", is dropped before the check.
  if (!authority.empty() && authority.back() == '.') authority.remove_suffix(1);
  if (!isHostName(authority)) return std::nullopt;
  origin.host = lowerText(authority);
  return origin;
}

bool matchesAllowList(const std::vector<SitePattern>& patterns, const PageOrigin& page) {
  return std::any_of(patterns.begin(), patterns.end(), [&](const SitePattern& pattern) {
    if (!pattern.scheme.empty() && pattern.scheme != page.scheme) return false;
    if (!pattern.suffix) return page.host == pattern.host;
    // The leading '.' keeps "*.example.com" from matching "badexample.com" or "example.com"
    // itself.
    return endsWith(page.host, "." + pattern.host);
  });
}

bool isHostOrParentDomain(std::string_view domain, const PageOrigin& page) {
  const std::string lowerDomain = lowerText(domain);
  const std::string lowerHost = lowerText(page.host);
  // An empty domain equals an empty host, yet the answer is false.
  if (lowerDomain == lowerHost) return !lowerHost.empty();
  // The dot refuses a single label such as "com", and isHostName refuses text such as ".com".
  return lowerDomain.find('.') != std::string::npos && isHostName(lowerDomain) &&
         endsWith(lowerHost, "." + lowerDomain);
}

}  // namespace ofc
