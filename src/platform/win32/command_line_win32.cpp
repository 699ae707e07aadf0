#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include "platform/code_pages.h"
#include "platform/command_line.h"

namespace ofc {

// The wide command line, split by the shell's rules, which are the C runtime's for every
// ordinary argument.
std::vector<std::string> commandLineArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) {
    arguments.push_back(utf16ToUtf8(reinterpret_cast<const char16_t*>(wide[i])));
  }
  LocalFree(wide);
  return arguments;
}

}  // namespace ofc
