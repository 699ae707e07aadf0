/*
 * Turns the setup program's argument text into a SetupCommand. words splits the text into
 * blank-separated words, and parseSetupCommand decides on the first of them whether to install or
 * remove.
 */
#include "setup/setup_command.h"

#include <vector>

#include "setup/version_decision.h"

namespace setup {
namespace {

// Splits on spaces and tabs and drops empty runs: "  uninstall\tpurge " gives {"uninstall",
// "purge"}, and an all-blank text gives none.
std::vector<std::wstring> words(const std::wstring& text) {
  std::vector<std::wstring> found;
  size_t start = text.find_first_not_of(L" \t");
  while (start != std::wstring::npos) {
    const size_t end = text.find_first_of(L" \t", start);
    found.push_back(text.substr(start, end == std::wstring::npos ? end : end - start));
    start = end == std::wstring::npos ? end : text.find_first_not_of(L" \t", end);
  }
  return found;
}

}  // namespace

SetupCommand parseSetupCommand(const std::wstring& arguments) {
  SetupCommand command;
  const std::vector<std::wstring> given = words(arguments);
  // Only an exact, case-sensitive first word "uninstall" removes; anything else, empty text
  // included, installs and leaves silence to isSilent on the whole text.
  if (given.empty() || given.front() != L"uninstall") {
    command.silent = isSilent(arguments);
    return command;
  }
  command.action = SetupCommand::Action::kUninstall;
  for (size_t i = 1; i < given.size(); ++i) {
    if (given[i] == L"silence") {
      command.silent = true;
    } else if (given[i] == L"purge") {
      command.purge = true;
    } else {
      // Any other word makes the whole command unknown, even beside valid ones; repeated valid
      // words are harmless.
      command.action = SetupCommand::Action::kUnknown;
    }
  }
  return command;
}

}  // namespace setup
