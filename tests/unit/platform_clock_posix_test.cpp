/*
 * Tests the POSIX system clock against the C library. now() must lie between two readings of local
 * time. sleepMs must wait at least as long as it was asked. random() must go beyond 32767 while
 * staying within int.
 */
#include <time.h>

#include <algorithm>
#include <chrono>

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace ofc {
namespace {

// Uses the reentrant localtime_r and shifts tm's years since 1900 and zero-based month into
// calendar values, so tm_year 124 and tm_mon 1 become 2024 and 2.
LocalTime localNow() {
  const time_t seconds = ::time(nullptr);
  struct tm fields {};
  ::localtime_r(&seconds, &fields);
  return LocalTime{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
                   fields.tm_hour,        fields.tm_min,     fields.tm_sec};
}

TEST(PlatformSystemClock, NowIsTheLocalTime) {
  const int64_t before = toFileTime(localNow());
  const int64_t now = toFileTime(systemClock().now());
  const int64_t after = toFileTime(localNow());
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

TEST(PlatformSystemClock, SleepWaits) {
  const auto started = std::chrono::steady_clock::now();
  systemClock().sleepMs(25);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(25));
}

TEST(PlatformSystemClock, RandomSpansMoreThanFifteenBits) {
  unsigned largest = 0;
  unsigned smallest = ~0u;
  for (int i = 0; i < 1000; ++i) {
    const unsigned value = systemClock().random();
    largest = std::max(largest, value);
    smallest = std::min(smallest, value);
  }
  // Over 1000 draws, a generator confined to 0..32767 could never pass this.
  EXPECT_GT(largest, 32767u);
  EXPECT_LT(smallest, largest);
  EXPECT_LE(largest, 2'147'483'647u);  // within int, like rand()
}

}  // namespace
}  // namespace ofc
