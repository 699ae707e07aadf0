#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/processes.h"

namespace ofc {
namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return text;
}

// The snapshot lists the test program itself, by its executable name alone.
TEST(PlatformProcessesWin32, TheSnapshotListsThisProgram) {
  const std::vector<std::string> names = systemProcesses().runningProcessNames();
  EXPECT_NE(
      std::find_if(names.begin(), names.end(),
                   [](const std::string& name) { return lower(name) == "ofc_unit_tests.exe"; }),
      names.end());
}

}  // namespace
}  // namespace ofc
