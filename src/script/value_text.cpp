#include "script/value_text.h"

namespace ofc {

ItemValue valueFromText(CodePages& codePages, std::u16string_view text, unsigned codePage) {
  text = text.substr(0, text.find(u'\0'));
  if (std::optional<std::string> narrow = codePages.fromUtf16Exactly(text, codePage)) {
    return ItemValue(std::move(*narrow));
  }
  return ItemValue::unicode(utf16ToWtf8(text));
}

std::u16string textOfValue(CodePages& codePages, const ItemValue& value, unsigned codePage) {
  return value.isUnicode() ? wtf8ToUtf16(value.bytes) : codePages.toUtf16(value.bytes, codePage);
}

}  // namespace ofc
