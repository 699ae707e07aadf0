// Calendar time as the product prints and compares it: local wall-clock fields, the fixed-width
// stamp text "YYYY-MM-DD HH:MM:SS", and conversion to and from 64-bit counts of 100 ns units
// since 1601-01-01 00:00:00 (the file-time scale). Pure arithmetic; thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ofc {

struct LocalTime {
  int year = 1601;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  // Only the clock's now() fills it, for the log's times; stamps, the 100 ns scale and the
  // arithmetic below work in whole seconds and leave it 0.
  int millisecond = 0;
};

constexpr int64_t kTicksPerSecond = 10'000'000;

// "%04d-%02d-%02d %02d:%02d:%02d"
std::string formatStamp(const LocalTime& t);

// Reads a stamp text written by formatStamp; false when the text is not a valid date and time.
bool parseStamp(std::string_view text, LocalTime& out);

// 100 ns units since 1601-01-01 00:00:00; the fields must form a real date.
int64_t toFileTime(const LocalTime& t);
LocalTime fromFileTime(int64_t ticks);

// The calendar time `seconds` seconds after t, through the 100 ns scale.
LocalTime addSeconds(const LocalTime& t, int64_t seconds);

}  // namespace ofc
