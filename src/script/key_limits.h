// Key limits of the set methods. A key is at most 80 units long: 80 passes, 81 does not.
#pragma once

#include <string>

#include "platform/code_pages.h"

namespace ofc {

constexpr size_t kMaxKeyUnits = 80;
constexpr size_t kMaxNpapiKeyUtf8Bytes = 240;

// ActiveX: at most 80 UTF-16 code units and at most 80 bytes in the ANSI code page.
bool keyWithinLimit(const std::u16string& key, CodePages& codePages);
// NPAPI: at most 240 UTF-8 bytes and at most 80 bytes in the ANSI code page.
bool npapiKeyWithinLimit(const std::string& utf8Key, CodePages& codePages);

}  // namespace ofc
