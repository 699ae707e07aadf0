// What the companion-program operations (the messenger, Wendmark, the booking program) work
// with: the platform, the flavour whose rules and text widths apply, the companion folder that
// holds main.ini, and where the NPAPI flavour's questions go. Also the text helpers both
// flavours share. Texts are UTF-8 throughout.
#pragma once

#include <string>

#include "desktop/notice_sink.h"
#include "platform/platform.h"
#include "store/flavour.h"

namespace ofc {

struct Companion {
  const Platform& platform;
  Flavour flavour;
  std::string companionFolder;  // with its trailing separator; empty when unknown
  NoticeSink& notices;
};

// The narrow buffers of the companion operations, in bytes.
constexpr size_t kValueBufferBytes = 260;    // registry values
constexpr size_t kCommandBufferBytes = 264;  // NPAPI program paths and booking command lines

// Script text as the flavour puts it into a command line: up to its first NUL; in the NPAPI
// flavour also through the ANSI code page (utf8ToAnsi), so characters the code page lacks
// become '?'.
std::string commandText(const Companion& companion, const std::string& scriptText);

// Whether the text, with its end, fits a buffer of that many bytes as the flavour keeps it:
// UTF-16 in the ActiveX flavour, ANSI text in the NPAPI flavour.
bool fitsBuffer(const Companion& companion, const std::string& text, size_t bufferBytes);

}  // namespace ofc
