// The update state: [webcontrols] "status" of ofcache.ini in the store folder, which an updater
// and the setup program write and the ActiveX control reads before its item methods run.
#pragma once

#include <string>

#include "platform/ini_files.h"

namespace ofc {

// The state, read afresh each time; 0 when the file, section or key is missing, or when no store
// folder is known yet.
int readUpdateState(IniFiles& ini, const std::string& storeFolder);
// Writes status 0, creating the file when missing; a failed write is ignored.
void resetUpdateState(IniFiles& ini, const std::string& storeFolder);
// Writes any state, as an outside updater does.
bool writeUpdateState(IniFiles& ini, const std::string& storeFolder, int state);

}  // namespace ofc
