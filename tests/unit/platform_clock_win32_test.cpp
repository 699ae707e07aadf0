#include <ctime>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace ofc {
namespace {

// The C library's view of local time, read independently of the clock.
int64_t libraryNow() {
  const std::time_t seconds = std::time(nullptr);
  const std::tm* fields = std::localtime(&seconds);
  LocalTime t;
  t.year = fields->tm_year + 1900;
  t.month = fields->tm_mon + 1;
  t.day = fields->tm_mday;
  t.hour = fields->tm_hour;
  t.minute = fields->tm_min;
  t.second = fields->tm_sec;
  return toFileTime(t);
}

TEST(PlatformSystemClockWin32, NowIsTheLocalTime) {
  // Whole seconds on both sides; the library may lag a second behind the system.
  const int64_t before = libraryNow() - kTicksPerSecond;
  const int64_t now = toFileTime(systemClock().now());
  const int64_t after = libraryNow() + kTicksPerSecond;
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

TEST(PlatformSystemClockWin32, RandomHasTheRangeOfRand) {
  std::set<unsigned> seen;
  for (int i = 0; i < 1000; ++i) {
    const unsigned value = systemClock().random();
    EXPECT_LE(value, 32767u);
    seen.insert(value);
  }
  EXPECT_GT(seen.size(), 900u);
  EXPECT_LT(*seen.begin(), 8192u);
  EXPECT_GT(*seen.rbegin(), 24576u);
}

// The C library's rand() starts every thread on the same sequence; retry delays drawn by two
// threads must not march in step.
TEST(PlatformSystemClockWin32, ThreadsDrawFromOneSequence) {
  const auto draw = [] {
    std::vector<unsigned> values;
    for (int i = 0; i < 16; ++i) values.push_back(systemClock().random());
    return values;
  };
  std::vector<unsigned> first;
  std::vector<unsigned> second;
  std::thread([&] { first = draw(); }).join();
  std::thread([&] { second = draw(); }).join();
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace ofc
