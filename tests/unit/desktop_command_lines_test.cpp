// The texts handed to program starts: page text quoted as one argument, and the check that only
// web addresses reach the shell's "open".
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "desktop/command_lines.h"

namespace ofc {
namespace {

TEST(CommandLines, BookingCommandLine) {
  EXPECT_EQ(bookingCommandLine("air", "intl", "d=1"), "Booking###air###intl###d=1");
  EXPECT_EQ(bookingCommandLine("", "", ""), "Booking#########");
}

// Each quoted text reads back as exactly one argument under the system's parsing rules: blanks
// and quotes inside quotes, 2n backslashes + quote -> n backslashes and the end of the quotes,
// 2n+1 backslashes + quote -> n backslashes and a quote.
TEST(CommandLines, QuoteArgument) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Booking###a###b###c", "Booking###a###b###c"},
      {"C:\\App\\Hubrunner.exe", "C:\\App\\Hubrunner.exe"},
      {"", "\"\""},
      {"a b", "\"a b\""},
      {"tab\there", "\"tab\there\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"x\" /evil \"y", "\"x\\\" /evil \\\"y\""},
      {"C:\\Program Files\\", "\"C:\\Program Files\\\\\""},
      {"a\\\\\"b c", "\"a\\\\\\\\\\\"b c\""},
      {"a\\b c", "\"a\\b c\""},
  };
  for (const auto& [text, quoted] : cases) EXPECT_EQ(quoteArgument(text), quoted) << text;
}

TEST(CommandLines, WebAddresses) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://www.quorvane.com/zabrenta/download", true},
      {"http://example.com/?a=1&b=%20", true},
      {"HTTPS://example.com", true},
      {"http://例子.测试/下载", true},
      {"https://", false},
      {"C:\\Windows\\System32\\calc.exe", false},
      {"file:///C:/Windows/System32/calc.exe", false},
      {"javascript:alert(1)", false},
      {"\\\\server\\share\\setup.exe", false},
      {"http://example.com/ --argument", false},
      {"http://example.com/\" --argument", false},
      {"http://example.com/\n", false},
      {" http://example.com/", false},
      {"", false},
  };
  for (const auto& [text, web] : cases) EXPECT_EQ(isWebAddress(text), web) << text;
}

}  // namespace
}  // namespace ofc
