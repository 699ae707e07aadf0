// ofcache: the script host. Its commands are the rows of commands.h; script_host.h says what the
// JSON lines of `run` are.
#include "commands.h"
#include "platform/command_line.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments = ofc::commandLineArguments(argc, argv);
  // The host starts its own helpers (the stress workers, the crash writer) as itself.
  const std::string program = arguments.empty() ? std::string() : arguments[0];
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return ofc::runHostCommand(program, arguments);
}
