#include <time.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <random>
#include <thread>

#include "platform/clock.h"

namespace ofc {
namespace {

class PosixClock : public Clock {
 public:
  PosixClock()
      : generator_(static_cast<std::minstd_rand::result_type>(::time(nullptr)) ^
                   (static_cast<std::minstd_rand::result_type>(::getpid()) << 16)) {}

  LocalTime now() override {
    struct timespec instant {};
    ::clock_gettime(CLOCK_REALTIME, &instant);
    const time_t seconds = instant.tv_sec;
    struct tm fields {};
    ::localtime_r(&seconds, &fields);
    LocalTime t;
    t.year = fields.tm_year + 1900;
    t.month = fields.tm_mon + 1;
    t.day = fields.tm_mday;
    t.hour = fields.tm_hour;
    t.minute = fields.tm_min;
    // A leap second reads as the last ordinary one so the stamp stays a valid time.
    t.second = fields.tm_sec > 59 ? 59 : fields.tm_sec;
    t.millisecond = static_cast<int>(instant.tv_nsec / 1'000'000);
    return t;
  }

  void sleepMs(unsigned ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  // minstd_rand yields 1..2^31-2; shifting down by one also gives 0, as rand() can.
  unsigned random() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<unsigned>(generator_() - 1);
  }

 private:
  std::mutex mutex_;
  std::minstd_rand generator_;
};

}  // namespace

Clock& systemClock() {
  static PosixClock clock;
  return clock;
}

}  // namespace ofc
