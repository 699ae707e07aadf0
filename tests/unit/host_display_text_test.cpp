// How the helpdesk commands print stored text: one quoted line whatever the bytes, with every
// byte that is not shown as a character told as an escape.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "code_page_936_fixture.h"
#include "ofcache/inspect/display_text.h"

namespace ofc::test {
namespace {

TEST(HostDisplayTextTest, Utf8TextIsQuotedAndEscaped) {
  using namespace std::string_view_literals;
  const struct {
    std::string_view stored;
    const char* shown;
  } cases[] = {
      {"plain text", R"("plain text")"},
      {"", R"("")"},
      {R"(say "hi" \ bye)", R"("say \"hi\" \\ bye")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {"\x01\x1b[31m\x1f\x7f", R"("\u0001\u001b[31m\u001f\u007f")"},
      {"a\0b"sv, R"("a\u0000b")"},
      // C1 controls, line and paragraph separators, bidirectional controls.
      {"\xc2\x85\xc2\x9b\xe2\x80\xa8\xe2\x80\xa9\xe2\x80\xae\xe2\x81\xa6\xe2\x80\x8f",
       R"("\u0085\u009b\u2028\u2029\u202e\u2066\u200f")"},
      {"中文 é \xf0\x9f\x98\x80", "\"中文 é \xf0\x9f\x98\x80\""},
      // U+FFFD as stored is a character; broken sequences are bytes.
      {"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},
      {"\xff\xfe", R"("\xff\xfe")"},
      {"\xe4\xb8"
       "A",
       R"("\xe4\xb8A")"},
      {"\xc0\xaf", R"("\xc0\xaf")"},
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(displayText(c.stored), c.shown);
  }
  EXPECT_EQ(displayCell(std::nullopt), "null");
  EXPECT_EQ(displayCell(std::string("null")), R"("null")");
}

using HostDisplayNarrowTest = CodePage936Test;

TEST_F(HostDisplayNarrowTest, NarrowTextIsReadInTheCodePageWhenItHoldsTheBytes) {
  using namespace std::string_view_literals;
  const struct {
    std::string_view stored;
    const char* shown;
  } cases[] = {
      {"\xd6\xb5\n\t\"", R"("值\n\t\"")"},
      {"a.com", R"("a.com")"},
      // Bytes that are no GBK text: every byte above 0x7F as an escape, even where the bytes
      // would pass for UTF-8.
      {"\xd6\xb5\x81", R"("\xd6\xb5\x81")"},
      {"\xe4\xb8\xad\xff", R"("\xe4\xb8\xad\xff")"},
      {"\x7f\0"sv, R"("\u007f\u0000")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(displayNarrowCell(std::string(c.stored), pages()), c.shown);
  }
  EXPECT_EQ(displayNarrowCell(std::nullopt, pages()), "null");
}

}  // namespace
}  // namespace ofc::test
