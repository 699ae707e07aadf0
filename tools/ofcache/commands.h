// The script host's commands, one row each: the name, its lines of the usage and what runs it.
// main() runs the row its first argument names; `ofcache help` and every usage error print the
// rows' usage. Each command checks its own options strictly (host_options.h for init, check, list
// and run; stress_command.h for stress and crash): an unknown option or a bad number is a usage
// error, exit status 2.
#pragma once

#include <string>
#include <vector>

namespace ofc {

struct HostCommand {
  const char* name;
  // Its lines of the usage; none for the helpers the host starts itself.
  const char* usage;
  // Its exit status, or kUsageError. arguments[0] is the command's name.
  int (*run)(const std::string& program, const std::vector<std::string>& arguments);
};

const std::vector<HostCommand>& hostCommands();
// "usage: ofcache ..." with every listed command's lines.
std::string hostUsage();
// Runs the command that arguments[0] names; 2 with the usage for an unknown one or a usage error.
int runHostCommand(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace ofc
