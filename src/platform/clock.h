// The clock service: local wall-clock time, sleeping, and the pseudo-random numbers that space
// out lock retries. One instance is shared by every thread of the process; implementations are
// thread-safe.
#pragma once

#include "platform/local_time.h"

namespace ofc {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime now() = 0;
  virtual void sleepMs(unsigned ms) = 0;
  // A non-negative pseudo-random number, as the C library's rand() gives.
  virtual unsigned random() = 0;
};

// The operating system's clock.
Clock& systemClock();

}  // namespace ofc
