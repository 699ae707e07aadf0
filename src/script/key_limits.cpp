#include "script/key_limits.h"

namespace ofc {

bool keyWithinLimit(const std::u16string& key, CodePages& codePages) {
  return key.size() <= kMaxKeyUnits &&
         codePages.fromUtf16(key, kAnsiCodePage).size() <= kMaxKeyUnits;
}

bool npapiKeyWithinLimit(const std::string& utf8Key, CodePages& codePages) {
  return utf8Key.size() <= kMaxNpapiKeyUtf8Bytes &&
         codePages.fromUtf16(utf8ToUtf16(utf8Key), kAnsiCodePage).size() <= kMaxKeyUnits;
}

}  // namespace ofc
