/*
 * Tests the POSIX code-page conversions on inputs only that side shows: unpaired surrogates,
 * undecodable bytes, explicit code pages such as 437 and 20127, and UTF-8 or 1252 chosen as the
 * system code page while running. Most tests share the code-page-936 fixture's pages(). The last
 * test checks that OFC_CODEPAGE, read on first use, picks the ANSI and OEM code pages, and it runs
 * each case in a child process.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "code_page_936_fixture.h"
#include "platform/code_pages.h"

namespace ofc {
namespace {

using namespace std::string_literals;

// What only iconv's side shows: malformed input, code pages the process chooses, the
// environment's choice at start-up.
using PlatformCodePagesPosix = test::CodePage936Test;

// A lone high or low surrogate cannot be encoded in 936, so each becomes a single '?' and its
// neighbours convert as usual.
TEST_F(PlatformCodePagesPosix, UnpairedSurrogatesBecomeQuestionMarks) {
  struct Case {
    std::u16string text;
    std::string gbk;
  };
  const Case cases[] = {
      {u"\xD800"
       "a"s,
       "?a"},  // an unpaired surrogate
      {u"a\xDC00"s, "a?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gbk);
    EXPECT_EQ(pages().fromUtf16(c.text, 936), c.gbk);
  }
}

// Each byte or sequence that does not decode yields U+FFFD. A lead byte followed by a space loses
// only the lead byte. A lead byte left over at the end after a complete pair gives one U+FFFD.
TEST_F(PlatformCodePagesPosix, InvalidBytesBecomeReplacementCharacters) {
  struct Case {
    std::string gbk;
    std::u16string text;
  };
  const Case cases[] = {
      {"\xFF", u"\uFFFD"},
      {"a\xFF"
       "b",
       u"a\uFFFDb"},
      {"\x81\x20", u"\uFFFD "},           // a lead byte without a valid trail byte
      {"\xD6\xD0\x81", u"\u4E2D\uFFFD"},  // cut off at the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.gbk));
    EXPECT_EQ(pages().toUtf16(c.gbk, 936), c.text);
  }
}

TEST_F(PlatformCodePagesPosix, Utf8AsTheSystemCodePage) {
  // Each byte of the invalid pair C0 AF becomes its own U+FFFD rather than one for both.
  EXPECT_EQ(pages().toUtf16("a\xC0\xAF", kUtf8CodePage), u"a\uFFFD\uFFFD");

  ASSERT_TRUE(setSystemCodePage(kUtf8CodePage));
  // Once UTF-8 is the system code page, both the ANSI and the OEM alias convert as UTF-8.
  EXPECT_EQ(pages().fromUtf16(u"\u00E9", kAnsiCodePage), "\xC3\xA9");
  EXPECT_EQ(pages().toUtf16("\xC3\xA9", kOemCodePage), u"\u00E9");
}

TEST_F(PlatformCodePagesPosix, SettingTheSystemCodePage) {
  ASSERT_TRUE(setSystemCodePage(1252));
  EXPECT_EQ(pages().ansiCodePage(), 1252u);
  EXPECT_EQ(pages().oemCodePage(), 1252u);
  // The expected bytes show 1252 holding é and the euro sign in single bytes. The Chinese
  // character in the next case has no place there and becomes '?'.
  EXPECT_EQ(pages().fromUtf16(u"caf\u00E9 \u20AC", kAnsiCodePage), "caf\xE9 \x80");
  EXPECT_EQ(pages().toUtf16("caf\xE9", kOemCodePage), u"caf\u00E9");
  EXPECT_EQ(pages().fromUtf16(u"\u4E2D", kAnsiCodePage), "?");

  // An unknown number and the ANSI alias itself are refused, and a refusal keeps the earlier 1252
  // for both aliases.
  EXPECT_FALSE(setSystemCodePage(12345));
  EXPECT_FALSE(setSystemCodePage(kAnsiCodePage));
  EXPECT_EQ(pages().ansiCodePage(), 1252u);
  EXPECT_EQ(pages().oemCodePage(), 1252u);
}

TEST_F(PlatformCodePagesPosix, ExplicitCodePagesAndOddInputs) {
  EXPECT_EQ(pages().fromUtf16(u"\u00E9", 1252), "\xE9");
  EXPECT_EQ(pages().fromUtf16(u"\u00E9", 437), "\x82");
  // The expected values show 20127 taking only ASCII: é gives '?' when encoding and U+FFFD when
  // decoding.
  EXPECT_EQ(pages().fromUtf16(u"a\u00E9", 20127), "a?");
  EXPECT_EQ(pages().toUtf16("a\xE9", 20127), u"a\uFFFD");
}

// The first use reads OFC_CODEPAGE; each case runs in a fresh process so that the first use is
// really the first.
TEST(PlatformCodePagesStartup, EnvironmentChoosesTheCodePage) {
  // The threadsafe style re-executes the test binary for each child, so every child starts with
  // the variable set and no code pages chosen yet. The previous style is restored at the end.
  const std::string savedStyle = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* value;
    unsigned expected;
  };
  // Only a whole, known number is taken. Letters, an unknown number, an empty value or trailing
  // junk all fall back to 936.
  const Case cases[] = {{"1252", 1252}, {"65001", 65001}, {"abc", 936},
                        {"12345", 936}, {"", 936},        {"1252x", 936}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_EQ(setenv("OFC_CODEPAGE", c.value, 1), 0);
    // The child exits with 0 only when both the ANSI and the OEM code page equal the expected one.
    EXPECT_EXIT(std::exit(systemCodePages().ansiCodePage() == c.expected &&
                                  systemCodePages().oemCodePage() == c.expected
                              ? 0
                              : 1),
                testing::ExitedWithCode(0), "");
  }
  // Keeps the variable from reaching later tests and their children.
  unsetenv("OFC_CODEPAGE");
  GTEST_FLAG_SET(death_test_style, savedStyle);
}

}  // namespace
}  // namespace ofc
