// A value as the store keeps it: its bytes and the form they are in. Text the system code page
// holds is kept as every version of the product keeps it, narrow text in that code page written
// as a text literal. Text it cannot hold (an emoji, a character of another script) is kept
// whole, as WTF-8 written as a blob literal. A text literal is never stored as a blob, so no
// older writer ever produced a blob: the storage class of the value (of its pieces, for a long
// one) tells the two forms apart on reading, whatever bytes a text value holds.
#pragma once

#include <string>
#include <utility>

namespace ofc {

enum class ValueForm {
  CodePage,  // narrow text in the system code page, stored as text
  Unicode,   // WTF-8 (UTF-8 keeping unpaired UTF-16 surrogates), stored as a blob
};

struct ItemValue {
  ItemValue() = default;
  // Narrow text in the code page, the form every version of the product writes and reads.
  ItemValue(std::string narrow) : bytes(std::move(narrow)) {}  // NOLINT: implicit by design
  ItemValue(const char* narrow) : bytes(narrow) {}             // NOLINT: implicit by design
  ItemValue(std::string data, ValueForm valueForm) : bytes(std::move(data)), form(valueForm) {}

  static ItemValue unicode(std::string wtf8) { return {std::move(wtf8), ValueForm::Unicode}; }
  bool isUnicode() const { return form == ValueForm::Unicode; }

  std::string bytes;
  ValueForm form = ValueForm::CodePage;
};

inline bool operator==(const ItemValue& a, const ItemValue& b) {
  return a.form == b.form && a.bytes == b.bytes;
}
inline bool operator!=(const ItemValue& a, const ItemValue& b) {
  return !(a == b);
}

}  // namespace ofc
