/*
 * Tests the fake clock. Its time stays put until it is set or advanced, and advancing rolls over
 * day, leap-day and year boundaries. Its sleeps return at once unless it is built to sleep for
 * real, yet each sleep is counted and its length summed, even from contending threads. Its
 * random() replays one fixed sequence whatever the start time.
 */
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fakes/fixed_clock.h"

namespace ofc {
namespace {

TEST(PlatformFixedClock, StandsStillUntilMoved) {
  FixedClock clock(LocalTime{2024, 2, 28, 23, 59, 30});
  EXPECT_EQ(formatStamp(clock.now()), "2024-02-28 23:59:30");
  EXPECT_EQ(formatStamp(clock.now()), "2024-02-28 23:59:30");
  clock.advance(45);
  // 30 seconds before midnight plus 45 seconds crosses into 29 February, because 2024 is a leap
  // year.
  EXPECT_EQ(formatStamp(clock.now()), "2024-02-29 00:00:15");
  // Negative seconds move the clock back, here by exactly one day.
  clock.advance(-86'400);
  EXPECT_EQ(formatStamp(clock.now()), "2024-02-28 00:00:15");
  clock.set(LocalTime{1999, 12, 31, 23, 59, 59});
  clock.advance(1);
  EXPECT_EQ(formatStamp(clock.now()), "2000-01-01 00:00:00");
}

TEST(PlatformFixedClock, FakeSleepsPassAtOnceAndAreTallied) {
  FixedClock clock(LocalTime{2024, 1, 1, 0, 0, 0});
  const auto started = std::chrono::steady_clock::now();
  clock.sleepMs(60'000);
  clock.sleepMs(0);
  clock.sleepMs(250);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  // 60000 + 0 + 250 = 60250. The zero-length sleep still counts, which makes three sleeps.
  EXPECT_EQ(clock.totalSleptMs(), 60'250u);
  EXPECT_EQ(clock.sleepCount(), 3u);
  // Fake sleeps do not move the clock's time.
  EXPECT_EQ(formatStamp(clock.now()), "2024-01-01 00:00:00");
}

TEST(PlatformFixedClock, RealSleepsTakeTheirTime) {
  // The second constructor argument true makes sleeps really wait, and they are still tallied.
  FixedClock clock(LocalTime{2024, 1, 1, 0, 0, 0}, true);
  const auto started = std::chrono::steady_clock::now();
  clock.sleepMs(30);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(30));
  EXPECT_EQ(clock.totalSleptMs(), 30u);
  EXPECT_EQ(clock.sleepCount(), 1u);
}

TEST(PlatformFixedClock, SleepsFromManyThreadsAreAllCounted) {
  FixedClock clock(LocalTime{2024, 1, 1, 0, 0, 0});
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&clock, &go] {
      // Start together so that the threads really contend.
      while (!go) std::this_thread::yield();
      for (int j = 0; j < 50'000; ++j) clock.sleepMs(2);
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();
  // 4 threads × 50000 sleeps = 200000 sleeps, and at 2 ms each that gives 400000 ms. Any lost
  // update would show in these totals.
  EXPECT_EQ(clock.sleepCount(), 200'000u);
  EXPECT_EQ(clock.totalSleptMs(), 400'000u);
}

// The sequence the C standard's sample rand() gives after srand(1).
TEST(PlatformFixedClock, RandomRepeatsTheClassicSequence) {
  FixedClock first(LocalTime{2024, 1, 1, 0, 0, 0});
  FixedClock second(LocalTime{1990, 6, 1, 0, 0, 0});
  // Two clocks with different start times give the same values, so the time does not seed
  // random().
  const unsigned expected[] = {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419};
  for (const unsigned value : expected) {
    EXPECT_EQ(first.random(), value);
    EXPECT_EQ(second.random(), value);
  }
}

}  // namespace
}  // namespace ofc
