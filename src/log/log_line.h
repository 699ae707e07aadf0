// The diagnostic log's settings and line format, shared by the plug-ins' store and the setup
// program: the [log] level of ofcache.ini, the file names beside ofcache.db, and one UTF-8 line
// per event, tab-separated: local time (YYYY-MM-DD HH:MM:SS.mmm), process id, writer (npapi,
// activex, setup), domain, event, its figures. Every field after the time is bounded and escaped,
// so that no text can break its column or its line. Pure; thread-safe.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/local_time.h"

namespace ofc {

enum class LogLevel { Off = 0, Error = 1, Info = 2 };

constexpr int64_t kLogLimitBytes = 1 << 20;
constexpr const char* kLogFileName = "ofcache.log";
constexpr const char* kMovedLogFileName = "ofcache.log.1";

struct LogSettings {
  LogLevel level = LogLevel::Off;
  std::string unknownLevel;  // the text of a level that is none of the known ones
};

// The settings a [log] level text asks for: empty is off, "error" and "info" in any case are
// themselves, anything else logs at error and is kept to be reported.
LogSettings logSettingsFromLevel(std::string_view levelText);

// One field after the time: cut to a bounded length at a character boundary, bytes that are no
// UTF-8 character replaced, control characters, tabs and backslashes escaped.
std::string logField(std::string_view utf8Text);

// The setup program's outcomes that are failures ("failed", "cancelled", "incomplete"): it writes
// them at level error, and check lists them with the plug-ins' error lines.
bool isSetupFailure(std::string_view outcome);

// The whole line, newline included. domainUtf8: empty for the no-domain space or a writer
// without a domain, written as "(no domain)".
std::string logLine(const LocalTime& time, unsigned long processId, std::string_view writer,
                    std::string_view domainUtf8, std::string_view event,
                    std::initializer_list<std::string_view> figures);
// The same for figures that are counted at run time.
std::string logLine(const LocalTime& time, unsigned long processId, std::string_view writer,
                    std::string_view domainUtf8, std::string_view event,
                    const std::vector<std::string>& figures);

}  // namespace ofc
