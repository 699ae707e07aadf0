/*
 * Converts text between UTF-8, WTF-8 and UTF-16 without system calls, and offers two byte-string
 * helpers. One shared decoder reads one code point per call and moves a position the caller holds.
 * decodeUtf8, decodeWtf8 and the toUtf16 loop all drive it until the input ends. The other
 * direction pairs UTF-16 surrogates and encodes each code point with appendUtf8. The surrogates
 * flag is the only difference between the UTF and WTF forms: it lets lone surrogates through in
 * both directions instead of turning them into U+FFFD.
 */
#include "platform/code_pages.h"

namespace ofc {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool inRange(unsigned char c, unsigned char lo, unsigned char hi) {
  return c >= lo && c <= hi;
}

}  // namespace

namespace {

// surrogates: a three-byte form of U+D800..U+DFFF is read as that code point (WTF-8).
char32_t decode(std::string_view text, size_t& pos, bool surrogates) {
  // pos moves past the lead byte before anything can fail, so a caller's loop moves on even over
  // bad input.
  const auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;

  size_t trailing = 0;
  char32_t cp = 0;
  unsigned char secondLo = 0x80;
  unsigned char secondHi = 0xBF;
  // Leads C0 and C1 (which give only overlong forms), F5 to FF (beyond U+10FFFF) and bare
  // continuation bytes 80 to BF all fall to the final else.
  if (inRange(lead, 0xC2, 0xDF)) {
    trailing = 1;
    cp = lead & 0x1Fu;
  } else if (inRange(lead, 0xE0, 0xEF)) {
    trailing = 2;
    cp = lead & 0x0Fu;
    if (lead == 0xE0) secondLo = 0xA0;                 // shorter forms are overlong
    if (lead == 0xED && !surrogates) secondHi = 0x9F;  // higher values are surrogates
  } else if (inRange(lead, 0xF0, 0xF4)) {
    trailing = 3;
    cp = lead & 0x07u;
    if (lead == 0xF0) secondLo = 0x90;  // shorter forms are overlong
    if (lead == 0xF4) secondHi = 0x8F;  // higher values are beyond U+10FFFF
  } else {
    return kReplacement;
  }

  // A bad or missing trailing byte leaves pos on that byte, so it is read again as a lead: E2 41
  // gives U+FFFD and then 'A'.
  for (size_t i = 0; i < trailing; ++i) {
    if (pos >= text.size()) return kReplacement;
    const auto c = static_cast<unsigned char>(text[pos]);
    const bool ok = i == 0 ? inRange(c, secondLo, secondHi) : inRange(c, 0x80, 0xBF);
    if (!ok) return kReplacement;
    // For E2 82 AC, cp starts at 0x2, becomes 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
    cp = (cp << 6) | (c & 0x3Fu);
    ++pos;
  }
  return cp;
}

}  // namespace

char32_t decodeUtf8(std::string_view text, size_t& pos) {
  return decode(text, pos, false);
}

char32_t decodeWtf8(std::string_view text, size_t& pos) {
  return decode(text, pos, true);
}

namespace {

// Callers pass at most U+10FFFF, because decode caps its result there and a surrogate pair yields
// at most 0x10FFFF; a lone surrogate gets its three-byte form.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool isHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

std::u16string toUtf16(std::string_view text, bool surrogates) {
  std::u16string out;
  // No UTF-8 sequence yields more UTF-16 units than it has bytes, so this reserve is enough.
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const char32_t cp = decode(text, pos, surrogates);
    // Above U+FFFF the code point splits into a pair: for U+1F600, 0xF600 >> 10 = 0x3D gives D83D
    // and 0xF600 & 0x3FF = 0x200 gives DE00.
    if (cp < 0x10000) {
      out += static_cast<char16_t>(cp);
    } else {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  return out;
}

// surrogates: an unpaired surrogate keeps its own three-byte form (WTF-8), else U+FFFD.
std::string fromUtf16(std::u16string_view text, bool surrogates) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // A high surrogate at the end, or one not followed by a low surrogate, falls through to the
    // lone-surrogate branch.
    if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      appendUtf8(out, 0x10000 + ((char32_t{c} - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
      ++i;
    } else if ((isHighSurrogate(c) || isLowSurrogate(c)) && !surrogates) {
      appendUtf8(out, kReplacement);
    } else {
      appendUtf8(out, c);
    }
  }
  return out;
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view text) {
  return toUtf16(text, false);
}

std::string utf16ToUtf8(std::u16string_view text) {
  return fromUtf16(text, false);
}

std::u16string wtf8ToUtf16(std::string_view text) {
  return toUtf16(text, true);
}

std::string utf16ToWtf8(std::u16string_view text) {
  return fromUtf16(text, true);
}

// Text with no NUL comes back whole, since npos makes substr take everything.
std::string untilNul(std::string_view text) {
  return std::string(text.substr(0, text.find('\0')));
}

// The cut backs off over continuation bytes so it never splits a sequence: "aé" (61 C3 A9) cut to
// 2 bytes gives "a".
std::string cutUtf8(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

}  // namespace ofc
