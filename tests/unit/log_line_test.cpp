// The log's line as every writer (the plug-ins and the setup program) shares it: the time with
// its milliseconds, the process id, the writer, the domain or "(no domain)", the event and its
// figures, each figure kept in its column.
#include <gtest/gtest.h>

#include <string>

#include "log/log_line.h"

namespace ofc {
namespace {

TEST(LogLineTest, FieldsInTheirColumnsWhateverTheyHold) {
  LocalTime time;
  time.year = 2026;
  time.month = 3;
  time.day = 4;
  time.hour = 5;
  time.minute = 6;
  time.second = 7;
  time.millisecond = 8;
  const struct {
    const char* writer;
    const char* domain;
    const char* event;
    std::string figure;
    const char* line;
  } cases[] = {
      {"setup", "", "update", "from=1.0\t2",
       "2026-03-04 05:06:07.008\t42\tsetup\t(no domain)\t"
       "update\tfrom=1.0\\t2\n"},
      {"npapi", "例子.com", "sweep", "a\nb\\",
       "2026-03-04 05:06:07.008\t42\tnpapi\t例子.com\t"
       "sweep\ta\\nb\\\\\n"},
      {"activex", "a\tb.com", "activation", std::string("\x01\xFF", 2),
       "2026-03-04 05:06:07.008\t42\tactivex\ta\\tb.com\tactivation\t\\x01\xEF\xBF\xBD\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(logLine(time, 42, c.writer, c.domain, c.event, {c.figure}), c.line);
  }
}

TEST(LogLineTest, TheLevelTextNamesTheLevel) {
  const struct {
    const char* text;
    LogLevel level;
    const char* unknown;
  } cases[] = {
      {"", LogLevel::Off, ""},
      {"info", LogLevel::Info, ""},
      {"Info", LogLevel::Info, ""},
      {"ERROR", LogLevel::Error, ""},
      {"verbose", LogLevel::Error, "verbose"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const LogSettings settings = logSettingsFromLevel(c.text);
    EXPECT_EQ(settings.level, c.level);
    EXPECT_EQ(settings.unknownLevel, c.unknown);
  }
}

}  // namespace
}  // namespace ofc
