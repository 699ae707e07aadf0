#include <windows.h>

#include <mutex>

#include "platform/clock.h"

namespace ofc {
namespace {

class Win32Clock : public Clock {
 public:
  // Seeded per process so that two browser processes do not space their retries alike.
  Win32Clock() : seed_(GetTickCount() ^ (GetCurrentProcessId() << 16)) {}

  LocalTime now() override {
    SYSTEMTIME time;
    GetLocalTime(&time);
    LocalTime t;
    t.year = time.wYear;
    t.month = time.wMonth;
    t.day = time.wDay;
    t.hour = time.wHour;
    t.minute = time.wMinute;
    t.second = time.wSecond;
    t.millisecond = time.wMilliseconds;
    return t;
  }

  void sleepMs(unsigned ms) override { Sleep(ms); }

  // The C library's rand() formula and range (0..32767), on one process-wide state: the C
  // library keeps its state per thread, and every new thread would start the same sequence.
  unsigned random() override {
    std::lock_guard<std::mutex> lock(mutex_);
    seed_ = seed_ * 214013u + 2531011u;
    return (seed_ >> 16) & 0x7FFFu;
  }

 private:
  std::mutex mutex_;
  DWORD seed_;
};

}  // namespace

Clock& systemClock() {
  static Win32Clock clock;
  return clock;
}

}  // namespace ofc
