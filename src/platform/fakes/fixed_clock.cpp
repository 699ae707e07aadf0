/*
 * A Clock whose time is a tick count on the 100 ns scale, changed only by set() and advance();
 * now() converts it back to fields on each call. Sleeps are counted under the same mutex, and
 * random() steps a private seed, so every new clock gives the same sequence.
 */
#include "platform/fakes/fixed_clock.h"

#include <chrono>
#include <thread>

namespace ofc {

FixedClock::FixedClock(const LocalTime& start, bool realSleep)
    : ticks_(toFileTime(start)), realSleep_(realSleep) {}

LocalTime FixedClock::now() {
  std::lock_guard<std::mutex> lock(mutex_);
  return fromFileTime(ticks_);
}

void FixedClock::sleepMs(unsigned ms) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Tallied whether or not the sleep is real.
    sleptMs_ += ms;
    ++sleeps_;
  }
  // Sleep outside the lock so that other threads can read the clock meanwhile.
  if (realSleep_) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

unsigned FixedClock::random() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Unsigned arithmetic wraps modulo 2^32. From the starting seed 1, the first call makes seed_
  // 1103527590, and 1103527590 / 65536 = 16838, which the % keeps as 16838; results always lie in
  // 0..32767.
  seed_ = seed_ * 1103515245u + 12345u;
  return (seed_ / 65536u) % 32768u;
}

void FixedClock::set(const LocalTime& t) {
  std::lock_guard<std::mutex> lock(mutex_);
  ticks_ = toFileTime(t);
}

void FixedClock::advance(int64_t seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A negative count moves the clock back.
  ticks_ += seconds * kTicksPerSecond;
}

uint64_t FixedClock::totalSleptMs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sleptMs_;
}

unsigned FixedClock::sleepCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sleeps_;
}

}  // namespace ofc
