// The diagnostic log as `ofcache check` reports it: where the log of the store's folder is, its
// level, and its last error lines (failed methods, lock waits that ran out, stores not opened),
// from ofcache.log and the older ofcache.log.1. Reads only the end of each file.
#pragma once

#include <iosfwd>
#include <string>

#include "platform/ini_files.h"

namespace ofc {

constexpr size_t kReportedErrorLines = 10;

// storeFolder ends with the path separator.
void printLogReport(const std::string& storeFolder, IniFiles& ini, std::ostream& out);

}  // namespace ofc
