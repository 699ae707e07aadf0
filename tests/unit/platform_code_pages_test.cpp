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

// The exact conversion gives the bytes the ordinary one gives whenever the text reads back from
// them unchanged, and nothing otherwise: for a character the code page lacks, a best-fit
// lookalike (Windows maps a full-width letter to its ASCII one in 1252) or an unpaired
// surrogate.
TEST_F(PlatformCodePages, ExactConversionOnlyForTextThatReadsBack) {
  const std::u16string held[] = {
      u"",
      u"plain ASCII",
      u"what? ?\?",
      u"\u4E2D\u6587",
      u"\u20AC",
      u"caf\u00E9",
      u"\uFF41",
      u"\u041F\u0440\u0438",
      u"key \u4E2D=1",
      u"a" + std::u16string(5000, u'\u6C49'),
  };
  for (const unsigned codePage : {936u, unsigned{kAnsiCodePage}, unsigned{kOemCodePage}}) {
    for (const std::u16string& text : held) {
      SCOPED_TRACE(utf16ToUtf8(text).substr(0, 20) + " in " + std::to_string(codePage));
      const std::optional<std::string> exact = pages().fromUtf16Exactly(text, codePage);
      ASSERT_TRUE(exact.has_value());
      EXPECT_EQ(*exact, pages().fromUtf16(text, codePage));
    }
  }
  const std::u16string lacking936[] = {
      u"\U0001F600",
      u"x\u0E01y",
      u"\u4E2D\U0001F600",
      u"caf\u00E9 na\u00EFve",
      u"\u2713",
      u"\U00020000",
      u"a\xD800"
      u"b"s,
      u"\xDC00"s,
      std::u16string(4095, u'x') + u"\U0001F600",
  };
  for (const std::u16string& text : lacking936) {
    SCOPED_TRACE(utf16ToUtf8(text).substr(0, 20));
    EXPECT_FALSE(pages().fromUtf16Exactly(text, 936).has_value());
    EXPECT_FALSE(pages().fromUtf16Exactly(text, kAnsiCodePage).has_value());
  }
  EXPECT_FALSE(pages().fromUtf16Exactly(u"\uFF41", 1252).has_value());
  EXPECT_FALSE(pages().fromUtf16Exactly(u"\u0100", 1252).has_value());  // best fit: 'A'
  EXPECT_EQ(pages().fromUtf16Exactly(u"caf\u00E9", 1252), std::optional<std::string>("caf\xE9"));
  EXPECT_EQ(pages().fromUtf16Exactly(u"caf\u00E9 na\u00EFve", 437),
            std::optional<std::string>("caf\x82 na\x8Bve"));
  EXPECT_FALSE(pages().fromUtf16Exactly(u"\u4E2D", 437).has_value());
  // UTF-8 holds everything but an unpaired surrogate.
  EXPECT_EQ(pages().fromUtf16Exactly(u"\U0001F600", kUtf8CodePage),
            std::optional<std::string>("\xF0\x9F\x98\x80"));
  EXPECT_FALSE(pages().fromUtf16Exactly(u"a\xD800"s, kUtf8CodePage).has_value());
}

}  // namespace
}  // namespace ofc
