/*
 * Checks a key's length twice: as given, and after conversion to the ANSI code page.
 */
#include "script/key_limits.h"

namespace ofc {

bool keyWithinLimit(const std::u16string& key, CodePages& codePages) {
  // Both limits must hold. Example: 50 characters that each take two ANSI bytes pass the 80-unit
  // check but fail at 100 bytes.
  return key.size() <= kMaxKeyUnits &&
         codePages.fromUtf16(key, kAnsiCodePage).size() <= kMaxKeyUnits;
}

bool npapiKeyWithinLimit(const std::string& utf8Key, CodePages& codePages) {
  return utf8Key.size() <= kMaxNpapiKeyUtf8Bytes &&
         codePages.fromUtf16(utf8ToUtf16(utf8Key), kAnsiCodePage).size() <= kMaxKeyUnits;
}

bool keyHoldsNul(std::u16string_view key) {
  return key.find(u'\0') != std::u16string_view::npos;
}

bool keyHoldsNul(std::string_view utf8Key) {
  return utf8Key.find('\0') != std::string_view::npos;
}

}  // namespace ofc
