/*
 * A notice prints one line to standard error. The line is "[notice] ", then the caption and ": "
 * when there is a caption, then the text with each CR LF or LF turned into a space. The answer is
 * kButtonOk.
 */
#include <gtest/gtest.h>

#include "platform/notices.h"

namespace ofc {
namespace {

TEST(PlatformNotices, GoToStandardErrorAsOneLine) {
  struct Case {
    const char* text;
    const char* caption;
    const char* line;
  };
  const Case cases[] = {
      {"Disk is full", "Offline cache", "[notice] Offline cache: Disk is full\n"},
      {"first\r\nsecond\nthird", "Cap", "[notice] Cap: first second third\n"},
      {"no caption", nullptr, "[notice] no caption\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    const int answer = systemNotices().show(c.text, c.caption, kNoticeOk);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(answer, kButtonOk);
  }
}

}  // namespace
}  // namespace ofc
