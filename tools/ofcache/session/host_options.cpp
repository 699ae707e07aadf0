/*
 * Parses the command line into HostOptions. argv[1] picks the command: help, init, check, list or
 * run. init takes exactly one folder, and check and list go through parseStoreCommand. For run,
 * flags and NAME VALUE pairs can come in any order. A later value overwrites an earlier one,
 * except --param and --domain, which both add element parameters. After reading run, cross-checks
 * refuse --via combinations with options that the real plug-in or control cannot follow. Fields
 * that are not given keep HostOptions' defaults.
 */
#include "host_options.h"

#include <cstdlib>
#include <string_view>

namespace ofc {

const char kStoreCommandsHelp[] =
    "\n"
    "check and list look at DIR/ofcache.db, by default the plug-ins' own store, read-only.\n"
    "check reports SQLite's integrity check, the tables, pieces without their row, long rows\n"
    "without pieces, items stored twice, the stamps and the items and value bytes per domain;\n"
    "exit status 0 healthy, 1 damaged, 2 no verdict (usage, no such file, file unreadable).\n"
    "list prints one line per item, tab-separated: domain, key, scope, value bytes, expiry\n"
    "(local items; none for session items) and with --values the value. Texts are quoted with\n"
    "JSON escapes and \\xHH for a byte that is no character (keys are UTF-8, domains and\n"
    "values the system's ANSI code page); the no-domain space is \"\", --domain \"\" lists it.\n";

namespace {

// check [--store DIR] and list [--store DIR] [--domain D] [--values].
bool parseStoreCommand(int argc, const char* const* argv, HostOptions& options,
                       std::string& error) {
  const bool list = options.command == HostOptions::Command::List;
  // Options start at argv[2], after the command.
  for (int i = 2; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (list && option == "--values") {
      options.listValues = true;
      continue;
    }
    // --values and --domain belong only to list; check takes nothing but --store.
    if (option != "--store" && !(list && option == "--domain")) {
      error = std::string(list ? "list" : "check") + " does not take " + std::string(option);
      return false;
    }
    // A value option as the last argument is refused rather than read past the end of argv.
    if (i + 1 >= argc) {
      error = "missing value for " + std::string(option);
      return false;
    }
    if (option == "--store") {
      options.storeFolder = argv[++i];
    } else {
      options.listDomain = argv[++i];
    }
  }
  // An empty --store is refused, but an empty --domain is allowed because "" names the no-domain
  // space.
  if (options.storeFolder && options.storeFolder->empty()) {
    error = "--store wants a folder";
    return false;
  }
  return true;
}

}  // namespace

bool parseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error) {
  if (argc < 2) {
    error = "no command";
    return false;
  }
  const std::string_view command = argv[1];
  // Help is taken whatever follows it on the line.
  if (command == "help" || command == "--help" || command == "-h") {
    options.command = HostOptions::Command::Help;
    return true;
  }
  if (command == "init") {
    if (argc != 3) {
      error = "init takes one folder";
      return false;
    }
    options.command = HostOptions::Command::Init;
    options.initFolder = argv[2];
    return true;
  }
  if (command == "check" || command == "list") {
    options.command = command == "check" ? HostOptions::Command::Check : HostOptions::Command::List;
    return parseStoreCommand(argc, argv, options, error);
  }
  if (command != "run") {
    error = "unknown command: " + std::string(command);
    return false;
  }
  options.command = HostOptions::Command::Run;
  for (int i = 2; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--no-window") {
      options.noWindow = true;
      continue;
    }
    if (option == "--fake-desktop") {
      options.fakeDesktop = true;
      continue;
    }
    // Every option except the two flags takes the next argument as its value. So an unknown option
    // given last is reported as "missing value for" that option, not as unknown.
    if (i + 1 >= argc) {
      error = "missing value for " + std::string(option);
      return false;
    }
    const std::string value = argv[++i];
    if (option == "--flavour") {
      if (value == "activex") {
        options.flavour = FlavourKind::ActiveX;
      } else if (value == "npapi") {
        options.flavour = FlavourKind::Npapi;
      } else {
        error = "unknown flavour: " + value;
        return false;
      }
    } else if (option == "--store") {
      options.storeFolder = value;
    } else if (option == "--documents") {
      options.documentsFolder = value;
    } else if (option == "--domain") {
      options.domain = value;
      // --domain also adds a DoMain parameter. Given twice, domain keeps the last value while
      // parameters holds both, and the script host uses the first DoMain.
      options.parameters.emplace_back("DoMain", value);
    } else if (option == "--via") {
      if (value == "npapi") {
        // --via also sets the flavour. A later --flavour of the other kind is therefore caught by
        // the checks below.
        options.viaPlugin = true;
        options.flavour = FlavourKind::Npapi;
      } else if (value == "activex") {
        options.viaControl = true;
        options.flavour = FlavourKind::ActiveX;
      } else {
        error = "--via takes npapi or activex: " + value;
        return false;
      }
    } else if (option == "--page-url") {
      options.pageUrl = value;
    } else if (option == "--page-origin") {
      options.pageOrigin = value;
    } else if (option == "--control") {
      options.controlPath = value;
    } else if (option == "--plugin") {
      options.pluginPath = value;
    } else if (option == "--param") {
      const size_t equals = value.find('=');
      // The value is split at the first '=': "A=B=C" gives A and "B=C", "A=" gives an empty value,
      // and "=B" is refused.
      if (equals == std::string::npos || equals == 0) {
        error = "--param wants NAME=VALUE: " + value;
        return false;
      }
      options.parameters.emplace_back(value.substr(0, equals), value.substr(equals + 1));
    } else if (option == "--clock") {
      LocalTime start;
      if (!parseStamp(value, start)) {
        error = "--clock wants \"YYYY-MM-DD HH:MM:SS\": " + value;
        return false;
      }
      options.clock = start;
    } else if (option == "--codepage") {
      char* end = nullptr;
      const unsigned long number = std::strtoul(value.c_str(), &end, 10);
      // "-1" wraps to a huge number under strtoul and is refused by the upper bound. Trailing text
      // such as "1252x" leaves *end non-zero and is refused too.
      if (value.empty() || *end != '\0' || number == 0 || number > 65535) {
        error = "--codepage wants a code page number: " + value;
        return false;
      }
      options.codePage = static_cast<unsigned>(number);
    } else {
      error = "unknown option: " + std::string(option);
      return false;
    }
  }
  // The plug-in keeps to the system's clock, folders and desktop.
  if (options.viaPlugin &&
      (options.flavour != FlavourKind::Npapi || options.storeFolder || options.clock ||
       options.documentsFolder || options.fakeDesktop || options.noWindow)) {
    // For example, "--via npapi --flavour activex" leaves the flavour ActiveX, so it is refused
    // here. --no-window is refused for the plug-in but allowed for the control.
    error =
        "--via npapi takes only --plugin, --domain, --param, --page-url, --page-origin and "
        "--codepage";
    return false;
  }
  // So does the control.
  if (options.viaControl &&
      (options.viaPlugin || options.flavour != FlavourKind::ActiveX || options.storeFolder ||
       options.clock || options.documentsFolder || options.fakeDesktop)) {
    // "--via activex --via npapi" passes the check above, because the flavour ends up Npapi, but
    // is refused here because both via flags are set.
    error = "--via activex takes only --control, --domain, --no-window, --page-url and --codepage";
    return false;
  }
  if (options.controlPath && !options.viaControl) {
    // --control without --via activex is refused rather than ignored.
    error = "--control goes with --via activex";
    return false;
  }
  if (options.pageOrigin && !options.viaPlugin) {
    // --page-origin without --via npapi is refused for the same reason.
    error = "--page-origin goes with --via npapi";
    return false;
  }
  return true;
}

}  // namespace ofc
