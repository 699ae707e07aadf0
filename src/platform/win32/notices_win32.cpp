#include <windows.h>

#include <string>

#include "platform/code_pages.h"
#include "platform/notices.h"

namespace ofc {
namespace {

static_assert(kNoticeOk == MB_OK && kNoticeOkCancel == MB_OKCANCEL && kButtonOk == IDOK &&
              kButtonCancel == IDCANCEL);

std::wstring wide(std::string_view text) {
  const std::u16string utf16 = utf8ToUtf16(text);
  return std::wstring(utf16.begin(), utf16.end());
}

// A modal message box with no owner window. Without a desktop the call fails at once and
// answers 0.
class Win32Notices : public Notices {
 public:
  int show(std::string_view text, const char* caption, unsigned style) override {
    const std::wstring textW = wide(text);
    const std::wstring captionW = caption ? wide(caption) : std::wstring();
    return MessageBoxW(nullptr, textW.c_str(), caption ? captionW.c_str() : nullptr, style);
  }
};

}  // namespace

Notices& systemNotices() {
  static Win32Notices notices;
  return notices;
}

}  // namespace ofc
