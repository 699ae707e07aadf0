/*
 * Maps the first command-line word to a handler through one static table, and prints usage from
 * the same table. runHostCommand scans the rows in order and runs the first whose name matches; if
 * that handler returns kUsageError, it prints the full usage on standard error and returns status
 * 2. Init, check, list and run share runWithHostOptions, which parses the host options once. It
 * then either finishes a store command or starts a line-answering session: a plug-in driver, a
 * control driver, or the in-process script host.
 */
#include "commands.h"

#include <cstdio>
#include <iostream>

#include "ofcache/drivers/activex/activex_driver.h"
#include "ofcache/session/answer_line.h"
#include "ofcache/inspect/check_command.h"
#include "ofcache/session/command_status.h"
#include "ofcache/session/host_options.h"
#include "ofcache/inspect/list_command.h"
#include "ofcache/drivers/npapi/npapi_driver.h"
#include "platform/code_pages.h"
#include "platform/folders.h"
#include "ofcache/session/prepared_folder.h"
#include "ofcache/session/script_host.h"
#include "ofcache/load/stress_command.h"

namespace ofc {
namespace {

// The forms of init, check, list and run, read by their one parser.
int runWithHostOptions(const std::string&, const std::vector<std::string>& arguments) {
  // The parser expects argv as main gets it, so a program name goes first; the pointers come from
  // arguments, which lives for the whole call.
  std::vector<const char*> argv = {"ofcache"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  HostOptions options;
  std::string error;
  if (!parseHostOptions(static_cast<int>(argv.size()), argv.data(), options, error)) {
    std::fprintf(stderr, "ofcache: %s\n", error.c_str());
    return kUsageError;
  }
  switch (options.command) {
    case HostOptions::Command::Init:
      // A failed init is status 1 with its reason, not a usage error, so no usage text follows it.
      if (!prepareDatabase(options.initFolder, error)) {
        std::fprintf(stderr, "ofcache: %s\n", error.c_str());
        return 1;
      }
      return 0;
    case HostOptions::Command::Check:
      return runCheckCommand(options, systemFolders(), systemCodePages(), std::cout, std::cerr);
    case HostOptions::Command::List:
      return runListCommand(options, systemFolders(), systemCodePages(), std::cout, std::cerr);
    case HostOptions::Command::Help:
    // Only these two reach the code page and session steps below; check and list never change the
    // code page.
    case HostOptions::Command::Run:
      break;
  }
  if (options.codePage && !setSystemCodePage(*options.codePage)) {
    std::fprintf(stderr, "ofcache: code page %u is not available\n", *options.codePage);
    // A literal 2 rather than kUsageError, so runHostCommand returns it without printing the
    // usage.
    return 2;
  }
  // --via npapi wins if both flags are set; with neither, the in-process ScriptHost answers the
  // input lines and the status is 0.
  if (options.viaPlugin) return runPluginDriver(options, std::cin, std::cout);
  if (options.viaControl) return runControlDriver(options, std::cin, std::cout);
  ScriptHost host(options);
  answerLines(std::cin, std::cout,
              [&host](const std::string& line) { return host.handleLine(line); });
  return 0;
}

int runHelp(const std::string&, const std::vector<std::string>& arguments) {
  // Only a bare help is accepted: `ofcache help x` gives kUsageError, which the caller turns into
  // the usage on standard error and status 2.
  if (arguments.size() != 1) return kUsageError;
  std::fputs(hostUsage().c_str(), stdout);
  std::fputs(kStoreCommandsHelp, stdout);
  return 0;
}

}  // namespace

const std::vector<HostCommand>& hostCommands() {
  // Built once on first call; row order is the order of the usage text, and rows with no usage
  // text still run by name but are never listed.
  static const std::vector<HostCommand> table = {
      {"help", "ofcache help | --help\n", runHelp},
      {"--help", nullptr, runHelp},
      {"-h", nullptr, runHelp},
      {"init", "ofcache init DIR\n", runWithHostOptions},
      {"check", "ofcache check [--store DIR]\n", runWithHostOptions},
      {"list", "ofcache list [--store DIR] [--domain D] [--values]\n", runWithHostOptions},
      {"run",
       "ofcache run [--flavour activex|npapi] [--store DIR] [--domain TEXT] [--no-window]\n"
       "            [--clock \"YYYY-MM-DD HH:MM:SS\"] [--codepage N] [--documents DIR]\n"
       "            [--fake-desktop] [--page-url URL]\n"
       "ofcache run --via npapi [--plugin PATH] [--domain TEXT] [--param NAME=VALUE]...\n"
       "            [--page-url URL] [--page-origin ORIGIN|none]\n"
       "ofcache run --via activex [--control PATH] [--domain TEXT] [--no-window]\n"
       "            [--page-url URL]\n",
       runWithHostOptions},
      {"stress",
       "ofcache stress --store DIR [--processes N] [--seconds S] [--seed N]\n"
       "               [--flavours mixed|activex|npapi] [--pause-ms M]\n",
       runStressCommand},
      {"stress-worker", nullptr, runStressCommand},
      {"crash",
       "ofcache crash --store DIR [--kills N] [--flavour activex|npapi] [--seed N]\n"
       "              [--max-ms M]\n",
       runStressCommand},
      {"crash-writer", nullptr, runStressCommand},
  };
  return table;
}

std::string hostUsage() {
  std::string usage;
  for (const HostCommand& command : hostCommands()) {
    if (!command.usage) continue;
    // Each line of the row, the first after "usage: ", the rest beneath it.
    std::string lines = command.usage;
    size_t start = 0;
    while (start < lines.size()) {
      const size_t end = lines.find('\n', start);
      // Both the prefix and the indent are seven characters wide, so continuation lines align;
      // only the very first line of the whole text gets "usage: ", because usage is empty only
      // then.
      usage += (usage.empty() ? "usage: " : "       ") + lines.substr(start, end - start) + "\n";
      start = end + 1;
    }
  }
  return usage;
}

int runHostCommand(const std::string& program, const std::vector<std::string>& arguments) {
  for (const HostCommand& command : hostCommands()) {
    // Names match exactly and the first matching row wins; with no arguments no row matches and
    // the loop falls through to "no command".
    if (arguments.empty() || arguments[0] != command.name) continue;
    const int status = command.run(program, arguments);
    // Any other status, 1 and 2 included, is returned unchanged.
    if (status != kUsageError) return status;
    std::fputs(hostUsage().c_str(), stderr);
    return 2;
  }
  std::fprintf(stderr, "ofcache: %s\n%s",
               arguments.empty() ? "no command" : ("unknown command: " + arguments[0]).c_str(),
               hostUsage().c_str());
  return 2;
}

}  // namespace ofc
