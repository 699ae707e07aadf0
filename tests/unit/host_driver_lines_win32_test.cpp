// What both drivers of the real libraries do for a directive on the real system: #advance waits
// on the system's clock, which cannot go back, and never longer than a day.
#include <gtest/gtest.h>

#include "ofcache/drivers/driver_lines.h"

namespace ofc {
namespace {

TEST(DriverLinesTest, AdvanceWaitsOnlyWithinADay) {
  for (const int64_t seconds : {int64_t{-1}, int64_t{86401}, int64_t{4294968}}) {
    EXPECT_THROW(waitOutSeconds(seconds), BadLine) << seconds;
  }
  EXPECT_NO_THROW(waitOutSeconds(0));
}

}  // namespace
}  // namespace ofc
