// Key limits of the set methods. A key is at most 80 units long: 80 passes, 81 does not.
// And the rule of every item method: a key that holds a NUL (U+0000) is refused, as the store
// cannot keep it and cutting it there would reach another item.
#pragma once

#include <string>
#include <string_view>

#include "platform/code_pages.h"

namespace ofc {

constexpr size_t kMaxKeyUnits = 80;
constexpr size_t kMaxNpapiKeyUtf8Bytes = 240;

// ActiveX: at most 80 UTF-16 code units and at most 80 bytes in the ANSI code page.
bool keyWithinLimit(const std::u16string& key, CodePages& codePages);
// NPAPI: at most 240 UTF-8 bytes and at most 80 bytes in the ANSI code page.
bool npapiKeyWithinLimit(const std::string& utf8Key, CodePages& codePages);

// The last-error text of a call refused for a key that holds a NUL.
inline constexpr const char* kKeyWithNulRefused = "键名含有空字符（U+0000），插件拒绝处理。";
bool keyHoldsNul(std::u16string_view key);
bool keyHoldsNul(std::string_view utf8Key);

}  // namespace ofc
