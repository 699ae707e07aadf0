// The command line of init, check, list and run, the forms that commands.cpp shows as the usage:
//   ofcache init DIR
//   ofcache check [--store DIR]
//   ofcache list [--store DIR] [--domain D] [--values]
//   ofcache run [--flavour activex|npapi] [--store DIR] [--domain TEXT] [--no-window]
//               [--clock "YYYY-MM-DD HH:MM:SS"] [--codepage N] [--documents DIR]
//               [--fake-desktop] [--page-url URL]
//   ofcache run --via npapi [--plugin PATH] [--domain TEXT] [--param NAME=VALUE]...
//               [--page-url URL] [--page-origin ORIGIN|none]
//   ofcache run --via activex [--control PATH] [--domain TEXT] [--no-window] [--page-url URL]
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/local_time.h"
#include "store/flavour.h"

namespace ofc {

struct HostOptions {
  enum class Command { Init, Run, Help, Check, List };
  Command command = Command::Run;
  std::string initFolder;
  FlavourKind flavour = FlavourKind::ActiveX;
  // run, check and list: the folder of ofcache.db; the plug-ins' own when not given.
  std::optional<std::string> storeFolder;
  // list: only the items of this domain ("" the no-domain space), and their values too.
  std::optional<std::string> listDomain;
  bool listValues = false;
  std::string domain;
  bool noWindow = false;
  std::optional<LocalTime> clock;
  std::optional<unsigned> codePage;
  // The documents folder, which holds the companion folder; the user's when not given.
  std::optional<std::string> documentsFolder;
  // Registry, processes, windows, volumes, adapters and program starts of a fake desktop, set up
  // and read back with directives, instead of the system's.
  bool fakeDesktop = false;
  // The address of the page the objects are on, as the browser would give it to the site-lock;
  // empty: a page whose address cannot be read. Not given: no page (a local script host).
  std::optional<std::string> pageUrl;
  // --via npapi: the document origin the browser gives the plug-in; "none": it gives none, as
  // older browsers do not. Not given: the origin of --page-url, as browsers derive it.
  std::optional<std::string> pageOrigin;
  // --via npapi: the real plug-in library loaded and scripted as a browser does, instead of the
  // method layer linked in. Its element parameters; --domain T adds DoMain=T.
  bool viaPlugin = false;
  std::string pluginPath = "npQuorvaneOfflineCache.dll";
  std::vector<std::pair<std::string, std::string>> parameters;
  // --via activex: the real control created and scripted as a container does, instead of the
  // method layer linked in: from the library at controlPath through its DllGetClassObject, or
  // by class id from the registry when none is given.
  bool viaControl = false;
  std::optional<std::string> controlPath;
};

// False with a message in error when the command line is not one of the forms above.
bool parseHostOptions(int argc, const char* const* argv, HostOptions& options, std::string& error);

// What check and list do, for `ofcache help`.
extern const char kStoreCommandsHelp[];

}  // namespace ofc
