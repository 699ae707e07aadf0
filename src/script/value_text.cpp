#include "script/value_text.h"

namespace ofc {

ItemValue valueFromText(CodePages& codePages, std::u16string_view text, unsigned codePage) {
  // A NUL cannot stand in a text literal: text that holds one is kept whole.
  if (text.find(u'\0') != std::u16string_view::npos) return ItemValue::unicode(utf16ToWtf8(text));
  if (std::optional<std::string> narrow = codePages.fromUtf16Exactly(text, codePage)) {
    return ItemValue(std::move(*narrow));
  }
  return ItemValue::unicode(utf16ToWtf8(text));
}

std::u16string textOfValue(CodePages& codePages, const ItemValue& value, unsigned codePage) {
  return value.isUnicode() ? wtf8ToUtf16(value.bytes) : codePages.toUtf16(value.bytes, codePage);
}

}  // namespace ofc
