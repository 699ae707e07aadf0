#include <gtest/gtest.h>

#include "platform/code_pages.h"

namespace ofc {
namespace {

using namespace std::string_literals;

struct Pair {
  std::string utf8;
  std::u16string utf16;
};

TEST(PlatformUtf, WellFormedTextConvertsBothWays) {
  const Pair cases[] = {
      {"", u""},
      {"plain ASCII", u"plain ASCII"},
      {"a\0b"s, u"a\0b"s},
      {"\xC2\x80", u"\u0080"},
      {"\xC3\xA9", u"\u00E9"},
      {"\xDF\xBF", u"\u07FF"},
      {"\xE0\xA0\x80", u"\u0800"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587"},
      {"\xED\x9F\xBF", u"\uD7FF"},
      {"\xEE\x80\x80", u"\uE000"},
      {"\xEF\xBF\xBF", u"\uFFFF"},
      {"\xF0\x90\x80\x80", u"\U00010000"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"x\xF0\x9F\x98\x80y\xC3\xA9", u"x\U0001F600y\u00E9"},
  };
  for (const Pair& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8);
  }
}

// Each malformed sequence becomes one U+FFFD, and reading resumes at the byte that broke it.
TEST(PlatformUtf, MalformedUtf8BecomesReplacementCharacters) {
  const Pair cases[] = {
      {"\x80", u"\uFFFD"},
      {"a\xBF"
       "b",
       u"a\uFFFDb"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong '/'
      {"\xC1\xBF", u"\uFFFD\uFFFD"},                      // overlong
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},            // overlong
      {"\xF0\x80\x80\xAF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // U+D800 encoded
      {"\xED\xBF\xBF", u"\uFFFD\uFFFD\uFFFD"},            // U+DFFF encoded
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\xF5\x80", u"\uFFFD\uFFFD"},
      {"\xFF"
       "a",
       u"\uFFFDa"},
      {"a\xC3", u"a\uFFFD"},  // cut off at the end
      {"\xE2\x82", u"\uFFFD"},
      {"\xF0\x9F\x98", u"\uFFFD"},
      {"\xE2\x82"
       "A",
       u"\uFFFDA"},                               // cut off by an ASCII byte
      {"\xF0\x9F\x98\xC3\xA9", u"\uFFFD\u00E9"},  // cut off by the next sequence
      {"\xC3\xC3\xA9", u"\uFFFD\u00E9"},
  };
  for (const Pair& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.utf8));
    EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16);
  }
}

TEST(PlatformUtf, UnpairedSurrogatesBecomeReplacementCharacters) {
  const Pair cases[] = {
      {"\xEF\xBF\xBD", u"\xD800"s},
      {"\xEF\xBF\xBD"
       "a",
       u"\xDC00"
       "a"s},
      {"a\xEF\xBF\xBD", u"a\xD83D"s},
      {"\xEF\xBF\xBD\xEF\xBF\xBD", u"\xDE00\xD83D"s},  // the pair in the wrong order
      {"\xEF\xBF\xBD\xF0\x9F\x98\x80", u"\xD83D\xD83D\xDE00"s},
  };
  for (const Pair& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(utf16ToUtf8(c.utf16), c.utf8);
  }
}

// WTF-8 keeps every UTF-16 text, unpaired surrogates included, and is plain UTF-8 for
// well-formed text.
TEST(PlatformUtf, Wtf8KeepsUnpairedSurrogates) {
  const Pair cases[] = {
      {"", u""},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xED\xA0\x80", u"\xD800"s},
      {"\xED\xB0\x80"
       "a",
       u"\xDC00"
       "a"s},
      {"a\xED\xA0\xBD", u"a\xD83D"s},
      {"\xED\xB8\x80\xED\xA0\xBD", u"\xDE00\xD83D"s},  // the pair in the wrong order
      {"\xED\xA0\xBD\xF0\x9F\x98\x80", u"\xD83D\xD83D\xDE00"s},
      {"\xED\xAF\xBF\xED\xBF\xBF", u"\xDBFF\xDFFF"s},  // a pair: one four-byte character
  };
  for (const Pair& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.utf8));
    if (c.utf8 != "\xED\xAF\xBF\xED\xBF\xBF") {
      EXPECT_EQ(utf16ToWtf8(c.utf16), c.utf8);
    }
    EXPECT_EQ(wtf8ToUtf16(c.utf8), c.utf16);
  }
  EXPECT_EQ(utf16ToWtf8(u"\xDBFF\xDFFF"s), "\xF4\x8F\xBF\xBF");
  // Malformed input reads as in UTF-8.
  EXPECT_EQ(wtf8ToUtf16("\xC0\xAF\xF4\x90\x80\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(wtf8ToUtf16("\xED\xA0"), u"\uFFFD");
  // Every single unit converts there and back.
  for (char32_t unit = 1; unit <= 0xFFFF; ++unit) {
    const std::u16string text(1, static_cast<char16_t>(unit));
    ASSERT_EQ(wtf8ToUtf16(utf16ToWtf8(text)), text) << static_cast<unsigned>(unit);
  }
}

}  // namespace
}  // namespace ofc
