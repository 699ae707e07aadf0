// The code pages of the real system. The Wine prefix of the tests runs in a Chinese (PRC)
// locale, so both the ANSI and the OEM code page are 936 there, as on the target systems.
#include <gtest/gtest.h>

#include <string>

#include "platform/code_pages.h"

namespace ofc {
namespace {

using namespace std::string_literals;

CodePages& pages() {
  return systemCodePages();
}

TEST(PlatformCodePagesWin32, SystemCodePagesAre936) {
  EXPECT_EQ(pages().ansiCodePage(), 936u);
  EXPECT_EQ(pages().oemCodePage(), 936u);
}

// The process can only confirm the code pages it runs with.
TEST(PlatformCodePagesWin32, SettingTheSystemCodePageOnlyConfirmsIt) {
  EXPECT_TRUE(setSystemCodePage(936));
  EXPECT_FALSE(setSystemCodePage(1252));
  EXPECT_FALSE(setSystemCodePage(kUtf8CodePage));
  EXPECT_EQ(pages().ansiCodePage(), 936u);
}

TEST(PlatformCodePagesWin32, GbkRoundTrips) {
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

TEST(PlatformCodePagesWin32, UnrepresentableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(pages().fromUtf16(u"x\u0E01y", kAnsiCodePage), "x?y");
  EXPECT_EQ(pages().fromUtf16(u"x\U0001F600", kAnsiCodePage), "x??");  // one per UTF-16 unit
  EXPECT_EQ(pages().fromUtf16(u"\u00E9", 1252), "\xE9");
  EXPECT_EQ(pages().fromUtf16(u"a\u4E2D", 1252), "a?");
}

// Long texts are measured first, then converted whole.
TEST(PlatformCodePagesWin32, LongTextConvertsWhole) {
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
}

TEST(PlatformCodePagesWin32, Utf8AndOddInputs) {
  EXPECT_EQ(pages().fromUtf16(u"\u4E2D\U0001F600", kUtf8CodePage), "\xE4\xB8\xAD\xF0\x9F\x98\x80");
  EXPECT_EQ(pages().toUtf16("\xE4\xB8\xAD\xF0\x9F\x98\x80", kUtf8CodePage), u"\u4E2D\U0001F600");
  EXPECT_EQ(pages().fromUtf16(u"abc", 12345), "");
  EXPECT_EQ(pages().toUtf16("abc", 12345), u"");
  EXPECT_EQ(pages().fromUtf16(u"", 936), "");
  EXPECT_EQ(pages().toUtf16("", 936), u"");
}

}  // namespace
}  // namespace ofc
