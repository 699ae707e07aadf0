/*
 * Collects pointers to the POSIX services, as their system*() accessors return them, into one
 * Platform value in its field order.
 */
#include "platform/platform.h"

namespace ofc {

Platform systemPlatform() {
  return Platform{&systemClock(),     &systemCodePages(),      &systemIniFiles(),
                  &systemFolders(),   &systemNotices(),        &systemStandardOutput(),
                  &systemVolumes(),   &systemNetBios(),        &systemRegistry(),
                  &systemProcesses(), &systemDesktopWindows(), &systemPrograms()};
}

}  // namespace ofc
