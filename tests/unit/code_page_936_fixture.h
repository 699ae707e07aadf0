// Code-page suites share the process-wide system code page: each test runs with 936 (set where
// the system allows it, confirmed where it does not) and puts back what it found.
#pragma once

#include <gtest/gtest.h>

#include "platform/code_pages.h"

namespace ofc::test {

class CodePage936Test : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = pages().ansiCodePage();
    ASSERT_TRUE(setSystemCodePage(936));
  }
  void TearDown() override { EXPECT_TRUE(setSystemCodePage(saved_)); }

  static CodePages& pages() { return systemCodePages(); }

 private:
  unsigned saved_ = 0;
};

}  // namespace ofc::test
