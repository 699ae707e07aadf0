/*
 * Gathers five process-wide services into one Platform value.
 */
#include "platform/platform.h"

namespace ofc {

Platform systemPlatform() {
  return Platform{&systemClock(), &systemCodePages(), &systemIniFiles(), &systemFolders(),
                  &systemNotices()};
}

}  // namespace ofc
