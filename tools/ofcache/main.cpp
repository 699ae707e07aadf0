// ofcache: the script host. See host_options.h for its command line and script_host.h for the
// JSON lines it speaks.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "activex_driver.h"
#include "answer_line.h"
#include "check_command.h"
#include "host_options.h"
#include "list_command.h"
#include "npapi_driver.h"
#include "platform/code_pages.h"
#include "platform/command_line.h"
#include "prepared_folder.h"
#include "script_host.h"
#include "stress_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = ofc::commandLineArguments(argc, argv);
  int exitStatus = 0;
  if (!arguments.empty() &&
      ofc::runStressCommand(arguments[0], {arguments.begin() + 1, arguments.end()}, exitStatus)) {
    return exitStatus;
  }
  std::vector<const char*> argumentTexts;
  argumentTexts.reserve(arguments.size());
  for (const std::string& argument : arguments) argumentTexts.push_back(argument.c_str());
  ofc::HostOptions options;
  std::string error;
  if (!ofc::parseHostOptions(static_cast<int>(argumentTexts.size()), argumentTexts.data(), options,
                             error)) {
    std::fprintf(stderr, "ofcache: %s\n%s%s", error.c_str(), ofc::kHostUsage, ofc::kStressUsage);
    return 2;
  }
  if (options.command == ofc::HostOptions::Command::Help) {
    std::fputs(ofc::kHostUsage, stdout);
    std::fputs(ofc::kStressUsage, stdout);
    std::fputs(ofc::kStoreCommandsHelp, stdout);
    return 0;
  }
  if (options.command == ofc::HostOptions::Command::Check) {
    return ofc::runCheckCommand(options, ofc::systemFolders(), ofc::systemCodePages(), std::cout,
                                std::cerr);
  }
  if (options.command == ofc::HostOptions::Command::List) {
    return ofc::runListCommand(options, ofc::systemFolders(), ofc::systemCodePages(), std::cout,
                               std::cerr);
  }
  if (options.command == ofc::HostOptions::Command::Init) {
    if (!ofc::prepareDatabase(options.initFolder, error)) {
      std::fprintf(stderr, "ofcache: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (options.codePage && !ofc::setSystemCodePage(*options.codePage)) {
    std::fprintf(stderr, "ofcache: code page %u is not available\n", *options.codePage);
    return 2;
  }
  if (options.viaPlugin) return ofc::runPluginDriver(options, std::cin, std::cout);
  if (options.viaControl) return ofc::runControlDriver(options, std::cin, std::cout);
  ofc::ScriptHost host(options);
  ofc::answerLines(std::cin, std::cout,
                   [&host](const std::string& line) { return host.handleLine(line); });
  return 0;
}
