/*
 * Starts Wendmark.exe, found by rewriting Dremlock's uninstall string. openWendmark reads that
 * entry with the 64-bit choice, turns it into the program path with toWendmarkPath, checks the
 * file the flavour names and shell-executes the program with the command text.
 */
#include "desktop/wendmark.h"

#include "desktop/product_entries.h"

namespace ofc {
namespace {

constexpr std::string_view kUninstaller = "uninst.exe";
constexpr std::string_view kCompanionHost = "Wendmark.exe";

}  // namespace

std::string toWendmarkPath(const std::string& path) {
  std::string replaced;
  size_t from = 0;
  for (size_t found; (found = path.find(kUninstaller, from)) != std::string::npos;
       from = found + kUninstaller.size()) {
    replaced.append(path, from, found - from).append(kCompanionHost);
  }
  return replaced.append(path, from, std::string::npos);
}

bool openWendmark(const Companion& companion, const std::optional<std::string>& strCommand) {
  const std::optional<std::string> uninstaller =
      readProductEntry(companion, ProductEntry::Dremlock, true);
  if (!uninstaller) return false;
  const std::string program = toWendmarkPath(*uninstaller);
  Programs& programs = *companion.platform.programs;
  if (companion.flavour.isActiveX()) {
    // ActiveX checks that the uninstaller exists, not the program it starts.
    if (!programs.fileExists(*uninstaller)) return false;
  } else if (!fitsBuffer(companion, program, kCommandBufferBytes) ||
             !programs.fileExists(program)) {
    return false;
  }
  ShellLaunch launch;
  launch.file = program;
  launch.parameters = strCommand ? commandText(companion, *strCommand) : std::string();
  // The launch's outcome is not looked at; true follows once it was attempted.
  programs.shellExecute(launch);
  return true;
}

}  // namespace ofc
