// What the setup program's argument text asks for. Anything that does not start with the word
// "uninstall" installs, silently exactly when the text, trimmed of spaces, is "silence". The
// removal is "uninstall" followed by any of the words "silence" (no boxes) and "purge" (the
// user's store goes too).
#pragma once

#include <string>

namespace setup {

struct SetupCommand {
  enum class Action { kInstall, kUninstall, kUnknown };
  Action action = Action::kInstall;
  bool silent = false;
  bool purge = false;
};

SetupCommand parseSetupCommand(const std::wstring& arguments);

}  // namespace setup
