// The code-page service: conversions between UTF-16 and the narrow encodings the product uses
// (the system's ANSI and OEM code pages, and UTF-8). Characters a code page cannot hold become
// '?', as the system's own conversion does; malformed input never stops a conversion. A code
// page the system does not know converts to empty text.
// Thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ofc {

enum CodePageId : unsigned {
  kAnsiCodePage = 0,  // the system's ANSI code page
  kOemCodePage = 1,   // the system's OEM code page
  kUtf8CodePage = 65001,
};

class CodePages {
 public:
  virtual ~CodePages() = default;
  virtual std::string fromUtf16(std::u16string_view text, unsigned codePage) = 0;
  virtual std::u16string toUtf16(std::string_view text, unsigned codePage) = 0;
  // The text in codePage only when it reads back from there as exactly this text: the bytes
  // fromUtf16 gives, or nothing when a character has no form of its own there (it would come
  // back as '?' or as a best-fit lookalike) or is an unpaired surrogate. Decided by the round
  // trip itself; a character that has no form stops the conversion where it stands.
  virtual std::optional<std::string> fromUtf16Exactly(std::u16string_view text,
                                                      unsigned codePage) = 0;
  // The numbers that kAnsiCodePage and kOemCodePage stand for (936 on the target systems).
  virtual unsigned ansiCodePage() const = 0;
  virtual unsigned oemCodePage() const = 0;
};

CodePages& systemCodePages();

// Makes codePage both the ANSI and the OEM code page of systemCodePages(). POSIX: false when
// iconv does not know the code page. Windows: a process cannot change the system's code pages,
// so true only when both already are codePage.
bool setSystemCodePage(unsigned codePage);

// Decodes one code point at text[pos] (pos < text.size()) and advances pos. A malformed sequence
// yields U+FFFD and consumes only its longest valid beginning (at least one byte), so the next
// sequence is read from the first byte that broke it.
char32_t decodeUtf8(std::string_view text, size_t& pos);

// Exact UTF-8 <-> UTF-16 conversions; malformed sequences become U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

// WTF-8: UTF-8 that also keeps an unpaired UTF-16 surrogate, as the three-byte form its code
// point would have (ED A0 80 to ED BF BF); every UTF-16 text, well-formed or not, converts to it
// and back unchanged. Well-formed UTF-16 gives plain UTF-8. Reading, a malformed sequence
// becomes U+FFFD as in utf8ToUtf16.
std::string utf16ToWtf8(std::u16string_view text);
std::u16string wtf8ToUtf16(std::string_view text);
// Decodes as decodeUtf8 does, but a three-byte surrogate form is read as that surrogate.
char32_t decodeWtf8(std::string_view text, size_t& pos);

// Text as a C string reads it: up to its first NUL. Script text reaches statements, the store
// and the desktop programs that way, never as a broken or cut-short C string.
std::string untilNul(std::string_view text);

// The longest prefix of at most maxBytes that does not end inside a UTF-8 character.
std::string cutUtf8(std::string_view text, size_t maxBytes);

}  // namespace ofc
