/*
 * Tests the local-time helpers against ticks counted from 1601-01-01 00:00:00. It covers parsing
 * and formatting "YYYY-MM-DD hh:mm:ss" stamps, converting them to and from ticks, and adding
 * seconds across month, year and leap-day boundaries. The checks require parseStamp and
 * formatStamp to invert each other on every valid date. The rejection list fixes how strict the
 * parser is: exact field widths and separators, digits only, and real Gregorian dates.
 */
#include <gtest/gtest.h>

#include "platform/local_time.h"

namespace ofc {
namespace {

// The rows below treat kTicksPerSecond as 10,000,000, so a day is 864,000,000,000 ticks.
constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;

// A failed parse is reported, but the test goes on with the default LocalTime.
LocalTime stamp(const char* text) {
  LocalTime t;
  EXPECT_TRUE(parseStamp(text, t)) << text;
  return t;
}

TEST(PlatformLocalTime, KnownFileTimes) {
  struct Case {
    const char* stamp;
    int64_t ticks;
  };
  // 1601 is not a leap year, so 1602-01-01 is 365 days in. One 400-year cycle of 146,097 days
  // lands on 2001-01-01. The Unix epoch is 134,774 days, or 116,444,736,000,000,000 ticks, after
  // the start.
  const Case cases[] = {
      {"1601-01-01 00:00:00", 0},
      {"1601-01-01 00:00:01", kTicksPerSecond},
      {"1601-01-02 00:00:00", kTicksPerDay},
      {"1602-01-01 00:00:00", 365 * kTicksPerDay},
      {"1970-01-01 00:00:00", 116'444'736'000'000'000},  // the Unix epoch
      {"2001-01-01 00:00:00", 146'097 * kTicksPerDay},   // one 400-year cycle
      {"2024-02-29 13:14:15", 133'536'860'550'000'000},
      {"9999-12-31 23:59:59", 2'650'467'743'990'000'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stamp);
    const LocalTime t = stamp(c.stamp);
    EXPECT_EQ(toFileTime(t), c.ticks);
    // Each row checks both directions: stamp to ticks, and ticks back to the same stamp.
    EXPECT_EQ(formatStamp(fromFileTime(c.ticks)), c.stamp);
  }
}

// Walking day by day through four 400-year cycles must visit every real date once, in order,
// and land exactly on the date four cycles later.
TEST(PlatformLocalTime, DayByDayWalkStaysOnTheCalendar) {
  const int64_t start = toFileTime(stamp("1601-01-01 00:00:00"));
  std::string previous;
  // 4 × 146,097 is 584,388 days, so the last day walked is 3200-12-31.
  const int64_t days = 4 * 146'097;
  for (int64_t day = 0; day < days; ++day) {
    const std::string text = formatStamp(fromFileTime(start + day * kTicksPerDay));
    LocalTime back;
    ASSERT_TRUE(parseStamp(text, back)) << text;
    ASSERT_EQ(toFileTime(back), start + day * kTicksPerDay) << text;
    // Every field is zero-padded to a fixed width, so comparing the text orders the stamps by
    // date. Text that strictly rises proves no day repeats or goes back.
    ASSERT_LT(previous, text);
    previous = text;
  }
  EXPECT_EQ(previous, "3200-12-31 00:00:00");
  EXPECT_EQ(formatStamp(fromFileTime(start + days * kTicksPerDay)), "3201-01-01 00:00:00");
}

TEST(PlatformLocalTime, FileTimeDropsFractionsOfASecond) {
  const int64_t ticks = toFileTime(stamp("2020-05-06 07:08:09"));
  // ticks + kTicksPerSecond - 1 is 0.9999999 s past the stamp, so formatting must truncate, not
  // round.
  EXPECT_EQ(formatStamp(fromFileTime(ticks + kTicksPerSecond - 1)), "2020-05-06 07:08:09");
}

TEST(PlatformLocalTime, AddSeconds) {
  struct Case {
    const char* from;
    int64_t seconds;
    const char* to;
  };
  // 2000 is a leap year while 1900 and 2100 are not, so one day after Feb 28 gives Feb 29 only in
  // 2000. Thirty days from Jan 31 reach Mar 1 in 2024 and Mar 2 in 2023.
  const Case cases[] = {
      {"2024-01-31 23:59:59", 1, "2024-02-01 00:00:00"},
      {"2023-12-31 23:59:59", 1, "2024-01-01 00:00:00"},
      {"2024-01-01 00:00:00", -1, "2023-12-31 23:59:59"},
      {"2024-02-28 12:00:00", 86'400, "2024-02-29 12:00:00"},
      {"2023-02-28 12:00:00", 86'400, "2023-03-01 12:00:00"},
      {"2000-02-28 00:00:00", 86'400, "2000-02-29 00:00:00"},
      {"1900-02-28 00:00:00", 86'400, "1900-03-01 00:00:00"},
      {"2100-02-28 00:00:00", 86'400, "2100-03-01 00:00:00"},
      {"2024-03-01 00:00:00", -86'400, "2024-02-29 00:00:00"},
      // Thirty days exactly, as an expiry adds them.
      {"2024-01-31 08:30:00", 30 * 86'400, "2024-03-01 08:30:00"},
      {"2023-01-31 08:30:00", 30 * 86'400, "2023-03-02 08:30:00"},
      {"2023-12-15 10:00:00", 30 * 86'400, "2024-01-14 10:00:00"},
      {"2024-06-01 00:00:00", 0, "2024-06-01 00:00:00"},
      {"2024-01-01 00:00:00", 366 * 86'400, "2025-01-01 00:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " + " + std::to_string(c.seconds));
    EXPECT_EQ(formatStamp(addSeconds(stamp(c.from), c.seconds)), c.to);
  }
}

TEST(PlatformLocalTime, ParseAcceptsRealDates) {
  const char* texts[] = {"2000-02-29 00:00:00", "2024-02-29 23:59:59", "1601-01-01 00:00:00",
                         "9999-12-31 23:59:59", "2023-04-30 12:00:00", "2023-12-31 00:00:00"};
  for (const char* text : texts) {
    LocalTime t;
    ASSERT_TRUE(parseStamp(text, t)) << text;
    EXPECT_EQ(formatStamp(t), text);
  }
}

TEST(PlatformLocalTime, ParseRejects) {
  // Each entry breaks either the format or the calendar: wrong length, a stray blank, wrong
  // separators, a sign or letter in a field, month 0 or 13, a day past its month, Feb 29 outside
  // leap years, or hour 24, minute 60 or second 60.
  const char* texts[] = {
      "",
      "2024-01-01",
      "2024-01-01 00:00",
      "2024-01-01 00:00:00 ",
      " 2024-01-01 00:00:0",
      "2024-01-01T00:00:00",
      "2024/01/01 00:00:00",
      "2024-01-01 00.00.00",
      "2024-1-01  00:00:00",
      "+024-01-01 00:00:00",
      "2024-01-01 -1:00:00",
      "2024-01-01 0a:00:00",
      "2024-00-10 00:00:00",
      "2024-13-10 00:00:00",
      "2024-01-00 00:00:00",
      "2024-01-32 00:00:00",
      "2024-04-31 00:00:00",
      "2023-02-29 00:00:00",
      "1900-02-29 00:00:00",
      "2100-02-29 00:00:00",
      "2024-02-30 00:00:00",
      "2024-01-01 24:00:00",
      "2024-01-01 00:60:00",
      "2024-01-01 00:00:60",
  };
  for (const char* text : texts) {
    LocalTime t;
    EXPECT_FALSE(parseStamp(text, t)) << '"' << text << '"';
  }
  LocalTime t;
  // These 19 characters end in a NUL, so the length is right and the parser must reject the last
  // digit itself.
  EXPECT_FALSE(parseStamp(std::string_view("2024-01-01 00:00:0\0", 19), t));
}

}  // namespace
}  // namespace ofc
