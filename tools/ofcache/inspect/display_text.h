// Stored bytes made safe to print on one line of a terminal or a file, for the helpdesk commands:
// between double quotes, with JSON's escapes for the quote, the backslash and the control
// characters, \uXXXX for the other characters that move, break or reorder a line (DEL, the C1
// controls, the line and paragraph separators, the bidirectional controls) and \xHH for each byte
// that cannot be read as a character. Everything else is printed as it is, so the text reads as
// stored and every byte can be told.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/code_pages.h"
#include "store/item_value.h"

namespace ofc {

// Text kept in UTF-8 (keys, timestamps): a byte that is not part of well-formed UTF-8 as \xHH.
std::string displayText(std::string_view utf8);

// The same for a column that may be NULL: `null` then.
std::string displayCell(const std::optional<std::string>& utf8);

// Narrow text in the system's ANSI code page (values and domains, as the plug-ins keep them):
// read in that code page, as the plug-ins hand it to script, when the code page holds the bytes
// exactly; otherwise every byte above 0x7F as \xHH, so that no byte passes for a character it is
// not. NULL as `null`.
std::string displayNarrowCell(const std::optional<std::string>& narrow, CodePages& codePages);

// A value as the plug-ins keep it: the code-page form as displayNarrowCell shows it, the Unicode
// form (WTF-8) as the text it is, an unpaired surrogate as \uXXXX. NULL as `null`.
std::string displayValueCell(const std::optional<ItemValue>& value, CodePages& codePages);

}  // namespace ofc
