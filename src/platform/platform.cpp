#include "platform/platform.h"

namespace ofc {

// Each system{Service}() comes from the implementation of the target system.
Platform systemPlatform() {
  return Platform{&systemClock(),         &systemCodePages(), &systemIniFiles(),
                  &systemFolders(),       &systemNotices(),   &systemStandardOutput(),
                  &systemStandardError(), &systemVolumes(),   &systemNetBios(),
                  &systemRegistry(),      &systemProcesses(), &systemDesktopWindows(),
                  &systemPrograms(),      &systemLogFiles()};
}

}  // namespace ofc
