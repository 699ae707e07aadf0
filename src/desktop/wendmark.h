// The companion host Wendmark.exe of the product Dremlock: found beside the product's
// uninstaller, started with a command from the page.
#pragma once

#include <optional>
#include <string>

#include "desktop/companion.h"

namespace ofc {

// Every "uninst.exe" in the path replaced with "Wendmark.exe", left to right.
std::string toWendmarkPath(const std::string& path);

// Starts Wendmark.exe with the command as its parameters (none when there is no command); false
// when the Dremlock entry is missing or the file the flavour checks does not exist: the
// uninstaller as read (ActiveX) or Wendmark.exe (NPAPI, which also refuses a path longer than its
// 264-byte buffer). Recording the command in the store is the caller's first step.
bool openWendmark(const Companion& companion, const std::optional<std::string>& strCommand);

}  // namespace ofc
