// Values between script text and the forms the store keeps them in (store/item_value.h). Text
// that the code page holds goes in as narrow text in it, the same bytes every version of the
// product writes; any other text (an emoji, a character of another script, an unpaired
// surrogate) goes in whole, in the Unicode form, and so does text that holds a NUL. Either reads
// back as exactly the text written. Thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "platform/code_pages.h"
#include "store/item_value.h"

namespace ofc {

// codePage: the one the flavour keeps values in (the system's ANSI code page in both).
ItemValue valueFromText(CodePages& codePages, std::u16string_view text, unsigned codePage);
// The text a stored value stands for: narrow text read in codePage, or the Unicode form decoded.
std::u16string textOfValue(CodePages& codePages, const ItemValue& value, unsigned codePage);

}  // namespace ofc
