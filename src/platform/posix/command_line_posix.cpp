#include "platform/command_line.h"

namespace ofc {

// The arguments are bytes, UTF-8 in a UTF-8 locale; they pass as they are.
std::vector<std::string> commandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace ofc
