/*
 * Text helpers that apply each flavour's rules, keeping text as UTF-16 for ActiveX and as ANSI
 * text for NPAPI.
 */
#include "desktop/companion.h"

namespace ofc {

std::string commandText(const Companion& companion, const std::string& scriptText) {
  std::string text = untilNul(scriptText);
  if (companion.flavour.isActiveX()) return text;
  CodePages& codePages = *companion.platform.codePages;
  // The round trip through the ANSI code page leaves only what the NPAPI flavour can carry,
  // returned in UTF-8.
  const std::string ansi = codePages.fromUtf16(utf8ToUtf16(text), kAnsiCodePage);
  return utf16ToUtf8(codePages.toUtf16(ansi, kAnsiCodePage));
}

bool fitsBuffer(const Companion& companion, const std::string& text, size_t bufferBytes) {
  // Two bytes per UTF-16 unit plus the terminator: 131 units fit 264 bytes, 132 do not.
  if (companion.flavour.isActiveX()) return (utf8ToUtf16(text).size() + 1) * 2 <= bufferBytes;
  CodePages& codePages = *companion.platform.codePages;
  // ANSI bytes plus one for the NUL.
  return codePages.fromUtf16(utf8ToUtf16(text), kAnsiCodePage).size() + 1 <= bufferBytes;
}

}  // namespace ofc
