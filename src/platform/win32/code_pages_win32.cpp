#include <windows.h>

#include <limits>
#include <optional>

#include "platform/code_pages.h"

namespace ofc {
namespace {

// kAnsiCodePage and kOemCodePage are CP_ACP and CP_OEMCP, so code pages pass to the system as
// they are. Conversions use no flags: unmappable characters become the code page's default
// character and malformed input is replaced, as the product's own calls do; only the exact
// conversion asks for no best fit.
static_assert(kAnsiCodePage == CP_ACP && kOemCodePage == CP_OEMCP && kUtf8CodePage == CP_UTF8);

bool fitsInt(size_t size) {
  return size <= static_cast<size_t>(std::numeric_limits<int>::max());
}

class Win32CodePages : public CodePages {
 public:
  std::string fromUtf16(std::u16string_view text, unsigned codePage) override {
    if (text.empty() || !fitsInt(text.size())) return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int wideLength = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(codePage, 0, wide, wideLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string out(static_cast<size_t>(length), '\0');
    const int written =
        WideCharToMultiByte(codePage, 0, wide, wideLength, out.data(), length, nullptr, nullptr);
    out.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return out;
  }

  std::optional<std::string> fromUtf16Exactly(std::u16string_view text,
                                              unsigned codePage) override {
    if (text.empty()) return std::string();
    // Four bytes per UTF-16 unit hold the text in any code page.
    if (!fitsInt(text.size() * 4)) return std::nullopt;
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int wideLength = static_cast<int>(text.size());
    std::string out(text.size() * 4, '\0');
    const int room = static_cast<int>(out.size());
    // Without best fit, a character with no form of its own becomes the default character and
    // says so, which ends the matter at once. The UTF and ISO-2022 code pages take neither the
    // flag nor the question; for them the round trip below decides alone.
    BOOL usedDefault = FALSE;
    int written = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, wideLength, out.data(),
                                      room, nullptr, &usedDefault);
    if (written <= 0 &&
        (GetLastError() == ERROR_INVALID_FLAGS || GetLastError() == ERROR_INVALID_PARAMETER)) {
      usedDefault = FALSE;
      written =
          WideCharToMultiByte(codePage, 0, wide, wideLength, out.data(), room, nullptr, nullptr);
    }
    if (written <= 0 || usedDefault) return std::nullopt;
    out.resize(static_cast<size_t>(written));
    if (toUtf16(out, codePage) != text) return std::nullopt;
    return out;
  }

  std::u16string toUtf16(std::string_view text, unsigned codePage) override {
    if (text.empty() || !fitsInt(text.size())) return {};
    const int narrowLength = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(codePage, 0, text.data(), narrowLength, nullptr, 0);
    if (length <= 0) return {};
    std::u16string out(static_cast<size_t>(length), u'\0');
    const int written = MultiByteToWideChar(codePage, 0, text.data(), narrowLength,
                                            reinterpret_cast<wchar_t*>(out.data()), length);
    out.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return out;
  }

  unsigned ansiCodePage() const override { return GetACP(); }
  unsigned oemCodePage() const override { return GetOEMCP(); }
};

}  // namespace

CodePages& systemCodePages() {
  static Win32CodePages codePages;
  return codePages;
}

// A process cannot change the system's code pages; it can only be told they already are.
bool setSystemCodePage(unsigned codePage) {
  return codePage == GetACP() && codePage == GetOEMCP();
}

}  // namespace ofc
