// The program's command-line arguments as UTF-8, whatever the system hands to main(): on
// Windows main() gets them in the ANSI code page, which cannot hold every path.
#pragma once

#include <string>
#include <vector>

namespace ofc {

// argc and argv as main() received them.
std::vector<std::string> commandLineArguments(int argc, char** argv);

}  // namespace ofc
