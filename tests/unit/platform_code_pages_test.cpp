// The code pages as the product relies on them on every system: code page 936 (GBK) both ways,
// '?' for what it cannot hold, exact UTF-8, whole conversions of long texts.
#include <gtest/gtest.h>

#include <string>

#include "code_page_936_fixture.h"
#include "platform/code_pages.h"

namespace ofc {
namespace {

using namespace std::string_literals;

using PlatformCodePages = test::CodePage936Test;

TEST_F(PlatformCodePages, GbkRoundTrips) {
  struct Case {
    std::u16string text;
    std::string gbk;
  };
  const Case cases[] = {
      {u"\u4E2D\u6587", "\xD6\xD0\xCE\xC4"},
      {u"key \u4E2D=1", "key \xD6\xD0=1"},
      {u"a\0\u4E2D"s, "a\0\xD6\xD0"s},
      {u"\u20AC", "\x80"},
  };
  for (const unsigned codePage : {936u, unsigned{kAnsiCodePage}, unsigned{kOemCodePage}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::PrintToString(c.gbk) + " in " + std::to_string(codePage));
      EXPECT_EQ(pages().fromUtf16(c.text, codePage), c.gbk);
      EXPECT_EQ(pages().toUtf16(c.gbk, codePage), c.text);
    }
  }
}

TEST_F(PlatformCodePages, UnrepresentableCharactersBecomeQuestionMarks) {
  struct Case {
    std::u16string text;
    std::string gbk;
  };
  const Case cases[] = {
      {u"\U0001F600", "??"},  // one '?' per UTF-16 unit, as the system writes
      {u"x\u0E01y", "x?y"},
      {u"\u0E01\U0001F600\u4E2D", "???\xD6\xD0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gbk);
    EXPECT_EQ(pages().fromUtf16(c.text, 936), c.gbk);
    EXPECT_EQ(pages().fromUtf16(c.text, kAnsiCodePage), c.gbk);
  }
  EXPECT_EQ(pages().fromUtf16(u"a\u4E2D\u00E9", 1252), "a?\xE9");
}

TEST_F(PlatformCodePages, LongTextConvertsWhole) {
  std::u16string text;
  std::string gbk;
  for (int i = 0; i < 20'000; ++i) {
    text += u"\u4E2D\u6587a";
    gbk +=
        "\xD6\xD0\xCE\xC4"
        "a";
  }
  EXPECT_EQ(pages().fromUtf16(text, kOemCodePage), gbk);
  EXPECT_EQ(pages().toUtf16(gbk, kOemCodePage), text);
  const std::u16string thai(50'000, u'\u0E01');
  EXPECT_EQ(pages().fromUtf16(thai, 936), std::string(50'000, '?'));
}

TEST_F(PlatformCodePages, Utf8IsExactAndUnknownCodePagesGiveNothing) {
  EXPECT_EQ(pages().fromUtf16(u"\u4E2D\U0001F600", kUtf8CodePage), "\xE4\xB8\xAD\xF0\x9F\x98\x80");
  EXPECT_EQ(pages().toUtf16("\xE4\xB8\xAD\xF0\x9F\x98\x80", kUtf8CodePage), u"\u4E2D\U0001F600");
  EXPECT_EQ(pages().fromUtf16(u"abc", 12345), "");
  EXPECT_EQ(pages().toUtf16("abc", 12345), u"");
  EXPECT_EQ(pages().fromUtf16(u"", 936), "");
  EXPECT_EQ(pages().toUtf16("", 936), u"");
}

}  // namespace
}  // namespace ofc
