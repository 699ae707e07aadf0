// A clock that stands still until told to move. Tests and the script host use it to make stamp
// and expiry texts predictable. Sleeps either pass at once (and are tallied) or really sleep,
// chosen at construction. Thread-safe.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/clock.h"

namespace ofc {

class FixedClock : public Clock {
 public:
  explicit FixedClock(const LocalTime& start, bool realSleep = false);

  LocalTime now() override;
  void sleepMs(unsigned ms) override;
  unsigned random() override;

  void set(const LocalTime& t);
  void advance(int64_t seconds);
  uint64_t totalSleptMs() const;
  unsigned sleepCount() const;

 private:
  mutable std::mutex mutex_;
  int64_t ticks_;
  bool realSleep_;
  uint64_t sleptMs_ = 0;
  unsigned sleeps_ = 0;
  unsigned seed_ = 1;
};

}  // namespace ofc
