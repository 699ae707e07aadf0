/*
 * Converts between calendar fields and the 100 ns scale through a day count since 1970-01-01.
 * daysFromCivil and civilFromDays map dates to days and back in 400-year eras of 146,097 days.
 * kEpochDays moves that count to start at 1601. floorDiv keeps negative tick counts on the right
 * day and second.
 */
#include "platform/local_time.h"

#include <cstdio>

namespace ofc {
namespace {

constexpr int64_t kSecondsPerDay = 86'400;

// Days from 1970-01-01 to the given proleptic Gregorian date (negative before it). The year is
// counted from March so that the leap day falls at the end of each cycle year.
int64_t daysFromCivil(int64_t y, int m, int d) {
  // January and February count as the end of the year before. For 1970-01-01: y becomes 1969, era
  // 4, yearOfEra 369, dayOfYear 306, dayOfEra 135,080, and 4 * 146,097 + 135,080 - 719,468 = 0.
  y -= m <= 2 ? 1 : 0;
  // Subtracting 399 first makes the division round toward minus infinity for years before 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yearOfEra = y - era * 400;
  const int64_t dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146'097 + dayOfEra - 719'468;
}

struct CivilDate {
  int64_t year;
  int month;
  int day;
};

CivilDate civilFromDays(int64_t days) {
  days += 719'468;
  // Floors the era for negative day counts, as daysFromCivil does.
  const int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
  const int64_t dayOfEra = days - era * 146'097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Counts months from March, 0 being March; values 10 and 11 are January and February, which then
  // belong to the next civil year.
  const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// 1601-01-01 is -134,774 days from 1970, so toFileTime gives 0 ticks for it.
const int64_t kEpochDays = daysFromCivil(1601, 1, 1);

bool isLeapYear(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

// Reads exactly `width` ASCII digits; no sign, no blanks.
bool readDigits(std::string_view text, size_t pos, size_t width, int& out) {
  int value = 0;
  for (size_t i = pos; i < pos + width; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  out = value;
  return true;
}

int64_t floorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  // Rounds toward minus infinity: floorDiv(-1, 10,000,000) is -1, whereas plain division would
  // give 0.
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

std::string formatStamp(const LocalTime& t) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                t.hour, t.minute, t.second);
  // Neither millisecond nor any time zone appears in the text.
  return buffer;
}

bool parseStamp(std::string_view text, LocalTime& out) {
  // The separator positions are checked first, and that check also fixes each field's width.
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':') {
    return false;
  }
  LocalTime t;
  if (!readDigits(text, 0, 4, t.year) || !readDigits(text, 5, 2, t.month) ||
      !readDigits(text, 8, 2, t.day) || !readDigits(text, 11, 2, t.hour) ||
      !readDigits(text, 14, 2, t.minute) || !readDigits(text, 17, 2, t.second)) {
    return false;
  }
  // Leap days are checked: "2023-02-29 00:00:00" fails, while "2024-02-29 00:00:00" passes. A
  // failed parse leaves out untouched, and the parsed millisecond is 0.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > daysInMonth(t.year, t.month) ||
      t.hour > 23 || t.minute > 59 || t.second > 59) {
    return false;
  }
  out = t;
  return true;
}

int64_t toFileTime(const LocalTime& t) {
  const int64_t days = daysFromCivil(t.year, t.month, t.day) - kEpochDays;
  const int64_t seconds =
      days * kSecondsPerDay + int64_t{t.hour} * 3600 + int64_t{t.minute} * 60 + t.second;
  // 1601-01-01 00:00:01 gives 10,000,000; millisecond is ignored.
  return seconds * kTicksPerSecond;
}

LocalTime fromFileTime(int64_t ticks) {
  // Negative ticks land on the second before: -1 becomes 1600-12-31 23:59:59.
  const int64_t seconds = floorDiv(ticks, kTicksPerSecond);
  const int64_t days = floorDiv(seconds, kSecondsPerDay);
  // Always 0..86,399 because days was floored.
  const int secondOfDay = static_cast<int>(seconds - days * kSecondsPerDay);
  const CivilDate date = civilFromDays(days + kEpochDays);
  LocalTime t;
  t.year = static_cast<int>(date.year);
  t.month = date.month;
  t.day = date.day;
  t.hour = secondOfDay / 3600;
  t.minute = secondOfDay / 60 % 60;
  t.second = secondOfDay % 60;
  return t;
}

LocalTime addSeconds(const LocalTime& t, int64_t seconds) {
  // Month and year ends come from the calendar conversion: 2024-02-28 23:59:59 plus 1 gives
  // 2024-02-29 00:00:00. The result's millisecond is 0.
  return fromFileTime(toFileTime(t) + seconds * kTicksPerSecond);
}

}  // namespace ofc
