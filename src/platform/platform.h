// The platform seam in one value: the services the core asks of the operating system. The
// bindings use systemPlatform(); tests and the script host put fakes in its place.
#pragma once

#include "platform/clock.h"
#include "platform/code_pages.h"
#include "platform/folders.h"
#include "platform/ini_files.h"
#include "platform/notices.h"

namespace ofc {

struct Platform {
  Clock* clock;
  CodePages* codePages;
  IniFiles* ini;
  Folders* folders;
  Notices* notices;
};

Platform systemPlatform();

}  // namespace ofc
