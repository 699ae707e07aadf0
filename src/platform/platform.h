// The platform seam in one value: the services the core asks of the operating system. The
// bindings use systemPlatform(); tests and the script host put fakes in its place.
#pragma once

#include "platform/clock.h"
#include "platform/code_pages.h"
#include "platform/desktop_windows.h"
#include "platform/folders.h"
#include "platform/ini_files.h"
#include "platform/log_files.h"
#include "platform/netbios.h"
#include "platform/notices.h"
#include "platform/processes.h"
#include "platform/programs.h"
#include "platform/registry.h"
#include "platform/standard_output.h"
#include "platform/volumes.h"

namespace ofc {

struct Platform {
  Clock* clock;
  CodePages* codePages;
  IniFiles* ini;
  Folders* folders;
  Notices* notices;
  StandardOutput* output;  // standard output
  StandardOutput* errors;  // standard error
  Volumes* volumes;
  NetBios* netbios;
  Registry* registry;
  Processes* processes;
  DesktopWindows* windows;
  Programs* programs;
  LogFiles* logFiles;
};

Platform systemPlatform();

}  // namespace ofc
