#include "display_text.h"

#include <cstdio>

namespace ofc {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Characters a terminal or an editor may act on rather than show.
bool movesTheLine(char32_t c) {
  // These are the C0 controls, DEL and the C1 controls, the line and paragraph separators, the
  // left-to-right and right-to-left marks, and the embedding, override and isolate controls.
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x200E ||
         c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void appendEscape(std::string& out, const char* format, unsigned number) {
  char text[8];
  std::snprintf(text, sizeof text, format, number);
  out += text;
}

void appendCharacter(std::string& out, char32_t c, std::string_view sequence) {
  switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\b':
      out += "\\b";
      break;
    case '\f':
      out += "\\f";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      if (movesTheLine(c)) {
        appendEscape(out, "\\u%04x", static_cast<unsigned>(c));
      } else {
        out += sequence;
      }
  }
}

enum class Reading {
  Bytes,  // only ASCII bytes are characters
  Utf8,   // well-formed UTF-8 sequences are characters
  Wtf8,   // the same, and the three-byte form of an unpaired surrogate is one (shown \uXXXX)
};

std::string quoted(std::string_view bytes, Reading reading) {
  std::string out = "\"";
  for (size_t pos = 0; pos < bytes.size();) {
    const size_t start = pos;
    char32_t c = 0;
    switch (reading) {
      case Reading::Bytes:
        // In Bytes mode each byte is one unit. Only bytes below 0x80 are characters, so 0xE9
        // prints as \xe9.
        c = static_cast<unsigned char>(bytes[pos++]);
        break;
      case Reading::Utf8:
        c = decodeUtf8(bytes, pos);
        break;
      case Reading::Wtf8:
        c = decodeWtf8(bytes, pos);
        break;
    }
    // The decoder has moved pos past the bytes it consumed. Those bytes form this unit's original
    // sequence.
    const std::string_view sequence = bytes.substr(start, pos - start);
    // A decoded U+FFFD counts as a character only when its bytes are that character's own
    // encoding, EF BF BD. Any other sequence that decodes to it is malformed and is shown byte by
    // byte.
    const bool character =
        reading == Reading::Bytes ? c < 0x80 : c != kReplacement || sequence == "\xEF\xBF\xBD";
    if (c >= 0xD800 && c <= 0xDFFF) {
      appendEscape(out, "\\u%04x", static_cast<unsigned>(c));
    } else if (character) {
      appendCharacter(out, c, sequence);
    } else {
      for (const char byte : sequence)
        appendEscape(out, "\\x%02x", static_cast<unsigned char>(byte));
    }
  }
  return out + "\"";
}

}  // namespace

std::string displayText(std::string_view utf8) {
  return quoted(utf8, Reading::Utf8);
}

std::string displayCell(const std::optional<std::string>& utf8) {
  return utf8 ? quoted(*utf8, Reading::Utf8) : std::string("null");
}

std::string displayNarrowCell(const std::optional<std::string>& narrow, CodePages& codePages) {
  if (!narrow) return "null";
  const std::u16string wide = codePages.toUtf16(*narrow, kAnsiCodePage);
  // The code page is trusted only when converting back gives the identical bytes. Otherwise the
  // Bytes reading shows every byte above 0x7F as \xHH.
  if (codePages.fromUtf16(wide, kAnsiCodePage) == *narrow) {
    return quoted(utf16ToUtf8(wide), Reading::Utf8);
  }
  return quoted(*narrow, Reading::Bytes);
}

std::string displayValueCell(const std::optional<ItemValue>& value, CodePages& codePages) {
  if (!value) return "null";
  // The Unicode form is read as WTF-8. The code-page form follows the same round-trip rule as a
  // domain.
  if (value->isUnicode()) return quoted(value->bytes, Reading::Wtf8);
  return displayNarrowCell(value->bytes, codePages);
}

}  // namespace ofc
