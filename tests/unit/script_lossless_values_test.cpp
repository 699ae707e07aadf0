// Every value a page stores comes back as written, in both flavours, short and long, session and
// local, with and without a domain, under code pages 936 and 437: text the code page holds is
// kept as it always was (the same bytes, as text), anything else whole as a blob of its WTF-8,
// and so is any text that holds a NUL, which a text literal cannot carry.
// Rows an older writer left read as they always did, and rewrites between the two forms leave
// nothing behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "flavour_param.h"
#include "script/control_methods.h"
#include "script/npapi_methods.h"
#include "script/value_text.h"
#include "store/item_ops.h"
#include "test_support.h"

namespace ofc::test {
namespace {

using namespace std::string_literals;

constexpr const char* kDomain = "a.com";

std::string hexOf(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex;
  for (const char c : bytes) {
    hex += kHex[static_cast<unsigned char>(c) >> 4];
    hex += kHex[static_cast<unsigned char>(c) & 0x0F];
  }
  return hex;
}

// One value of the table: the text a page passes, and whether it is kept as narrow text in code
// pages 936 and 437 (text that holds a NUL never is).
struct ValueCase {
  const char* name;
  std::u16string text;
  bool in936;
  bool in437;
  bool activeXOnly = false;  // unpaired surrogates: NPAPI script text is UTF-8
};

std::u16string emojis(int count) {
  std::u16string text;
  for (int i = 0; i < count; ++i) text += u"\U0001F600";
  return text;
}

std::vector<ValueCase> valueCases() {
  const std::u16string emoji = u"\U0001F600";
  std::vector<ValueCase> cases = {
      {"empty", u"", true, true},
      {"emoji", emoji, false, false},
      {"another emoji", u"\U0001F601", false, false},
      {"emoji among text", u"\U0001F600 \u2713 \u20AC \u4E2D\u6587", false, false},
      {"symbols", u"\u2713 \u2605 \u2665 \u2192", false, false},
      {"euro", u"\u20AC 5", true, false},
      {"latin accents", u"caf\u00E9 na\u00EFve", false, true},
      {"accent both hold", u"caf\u00E9", true, true},
      {"cyrillic", u"\u041F\u0440\u0438\u0432\u0435\u0442", true, false},
      {"chinese", u"\u4E2D\u6587", true, false},
      {"cjk beyond the code page", u"\U00020000\U0002A6A5", false, false},
      {"fullwidth letter (best fit to 'a' in 437)", u"\uFF41", true, false},
      {"mixed", u"a\U0001F600b\u4E2Dc", false, false},
      {"question marks", u"what? ?\?", true, true},
      {"quote and emoji", u"it's \U0001F600", false, false},
      {"quote", u"it's", true, true},
      {"nul, then an emoji", u"ab\0\U0001F600"s, false, false},
      {"emoji, then a nul", u"\U0001F600\0ab"s, false, false},
      {"nul in text every code page holds", u"foo\0bar"s, false, false},
      {"only a nul", u"\0"s, false, false},
      {"nul at the end", u"\u4E2D\0"s, false, false},
      {"long, a nul on the piece edge", std::u16string(4095, u'x') + u"\0after"s, false, false},
      {"255 bytes with emoji: the longest short value", u"a" + emojis(63) + u"bc", false, false},
      {"256 bytes with emoji: the shortest long value", u"a" + emojis(63) + u"bcd", false, false},
      {"long, an emoji across the piece edge",
       std::u16string(4094, u'x') + emoji + std::u16string(100, u'y'), false, false},
      {"long, in the code page", u"a" + std::u16string(4096, u'\u6C49'), true, false},
      {"10 KB with one emoji", std::u16string(5000, u'a') + emoji + std::u16string(5000, u'b'),
       false, false},
      {"long, accents across the piece edge", std::u16string(4095, u'x') + u"\u00E9\u00EF", false,
       true},
      {"unpaired high surrogate",
       u"a\xD800"
       "b",
       false, false, true},
      {"unpaired low surrogate", u"\xDC00", false, false, true},
      {"high surrogate at the end", u"end\xD83D", false, false, true},
      {"surrogates the wrong way round", u"\xDE00\xD83D", false, false, true},
      {"long, an unpaired surrogate across the piece edge",
       std::u16string(4095, u'x') + u"\xDBFF" + std::u16string(10, u'z'), false, false, true},
  };
  return cases;
}

// A page of either flavour, driven through its method set.
class Page {
 public:
  virtual ~Page() = default;
  virtual bool set(const std::string& key, const std::u16string& value, bool bGlobal,
                   Scope scope) = 0;
  // The text read back, as UTF-16.
  virtual std::u16string get(const std::string& key, bool bGlobal, Scope scope) = 0;
  virtual bool remove(const std::string& key, bool bGlobal, Scope scope) = 0;
  virtual bool clear(bool bGlobal, Scope scope) = 0;
};

class ControlPage : public Page {
 public:
  explicit ControlPage(TestProcess& p) : control_(p.process()) {
    control_.setDoMain(utf8ToUtf16(kDomain));
    control_.onWindowCreated();
    if (StampHeartbeat* heartbeat = control_.heartbeat()) heartbeat->runCycleNow();
  }
  bool set(const std::string& key, const std::u16string& value, bool bGlobal,
           Scope scope) override {
    const std::u16string k = utf8ToUtf16(key);
    return (scope == Scope::Session ? control_.setItem(k, value, bGlobal)
                                    : control_.setLocalItem(k, value, bGlobal, 0)) == 1;
  }
  std::u16string get(const std::string& key, bool bGlobal, Scope scope) override {
    const std::u16string k = utf8ToUtf16(key);
    return scope == Scope::Session ? control_.getItem(k, bGlobal)
                                   : control_.getLocalItem(k, bGlobal);
  }
  bool remove(const std::string& key, bool bGlobal, Scope scope) override {
    const std::u16string k = utf8ToUtf16(key);
    return (scope == Scope::Session ? control_.removeItem(k, bGlobal)
                                    : control_.removeLocalItem(k, bGlobal)) == kAutomationTrue;
  }
  bool clear(bool bGlobal, Scope scope) override {
    return (scope == Scope::Session ? control_.clear(bGlobal) : control_.clearLocal(bGlobal)) ==
           kAutomationTrue;
  }

 private:
  ControlMethods control_;
};

class ObjectPage : public Page {
 public:
  explicit ObjectPage(TestProcess& p) : methods_(p.process(), kDomain) {
    if (StampHeartbeat* heartbeat = p.cacheStore().heartbeat()) heartbeat->runCycleNow();
  }
  bool set(const std::string& key, const std::u16string& value, bool bGlobal,
           Scope scope) override {
    NpapiMethods::Args args = {ScriptValue::makeString(key),
                               ScriptValue::makeString(utf16ToUtf8(value)),
                               ScriptValue::makeBool(bGlobal)};
    if (scope == Scope::Local) args.push_back(ScriptValue::makeInt(0));
    const ScriptValue result =
        scope == Scope::Session ? methods_.setItem(args) : methods_.setLocalItem(args);
    return result.isBool() && result.boolValue;
  }
  std::u16string get(const std::string& key, bool bGlobal, Scope scope) override {
    const NpapiMethods::Args args = {ScriptValue::makeString(key), ScriptValue::makeBool(bGlobal)};
    const ScriptValue result =
        scope == Scope::Session ? methods_.getItem(args) : methods_.getLocalItem(args);
    EXPECT_TRUE(result.isString());
    return utf8ToUtf16(result.stringValue);
  }
  bool remove(const std::string& key, bool bGlobal, Scope scope) override {
    const NpapiMethods::Args args = {ScriptValue::makeString(key), ScriptValue::makeBool(bGlobal)};
    const ScriptValue result =
        scope == Scope::Session ? methods_.removeItem(args) : methods_.removeLocalItem(args);
    return result.isBool() && result.boolValue;
  }
  bool clear(bool bGlobal, Scope scope) override {
    const ScriptValue result = methods_.clear({ScriptValue::makeBool(bGlobal)}, scope);
    return result.isBool() && result.boolValue;
  }

 private:
  NpapiMethods methods_;
};

std::unique_ptr<Page> openPage(TestProcess& p) {
  if (p.process().flavour().isNpapi()) return std::make_unique<ObjectPage>(p);
  return std::make_unique<ControlPage>(p);
}

// How an item is stored: "text" or "blob" per row and piece, and the bytes (pieces joined).
struct Stored {
  std::string rowType;
  std::string hasext;
  std::vector<std::string> pieceTypes;
  std::vector<size_t> pieceBytes;
  std::string hex;  // of the value, or of its pieces joined
};

Stored stored(TestProcess& p, const std::string& key, bool bGlobal, Scope scope) {
  const std::string where = " from offline_cache where key='" + key + "' and domain='" +
                            (bGlobal ? "" : kDomain) +
                            "' and issession=" + std::to_string(issession(scope));
  Stored s;
  const std::vector<std::string> ids = p.column("select id" + where);
  EXPECT_EQ(ids.size(), 1u) << key;
  if (ids.size() != 1) return s;
  s.rowType = p.column("select typeof(value)" + where).at(0);
  s.hasext = p.column("select hasext" + where).at(0);
  s.hex = p.column("select hex(value)" + where).at(0);
  const std::string pieces = " from offline_cache_ext where parentid=" + ids[0] + " order by rowid";
  s.pieceTypes = p.column("select typeof(value)" + pieces);
  for (const std::string& n : p.column("select length(cast(value as blob))" + pieces)) {
    s.pieceBytes.push_back(std::stoul(n));
  }
  if (s.hasext == "1") {
    s.hex.clear();
    for (const std::string& h : p.column("select hex(value)" + pieces)) s.hex += h;
  }
  return s;
}

class LosslessValuesTest : public ::testing::TestWithParam<std::tuple<Flavour, unsigned>> {
 protected:
  void SetUp() override {
    saved_ = systemCodePages().ansiCodePage();
    if (!setSystemCodePage(codePage())) {
      GTEST_SKIP() << "this system's code page cannot be made " << codePage();
    }
    p_ = std::make_unique<TestProcess>(std::get<0>(GetParam()));
    page_ = openPage(*p_);
  }
  void TearDown() override {
    page_.reset();
    p_.reset();
    EXPECT_TRUE(setSystemCodePage(saved_));
  }

  unsigned codePage() const { return std::get<1>(GetParam()); }
  bool npapi() const { return std::get<0>(GetParam()).isNpapi(); }
  bool holds(const ValueCase& c) const { return codePage() == 936 ? c.in936 : c.in437; }

  // What the page reads back: the whole text, NULs included.
  std::u16string expectedBack(const ValueCase& c) const { return c.text; }

  // The value is stored as the code page's narrow text, as every version stores it, or as a
  // blob of its WTF-8; short ones in the row, long ones in pieces of at most 4096 bytes, all in
  // one form.
  void expectStoredForm(const ValueCase& c, const std::string& key, bool bGlobal, Scope scope) {
    const std::u16string& text = c.text;
    const std::string bytes =
        holds(c) ? systemCodePages().fromUtf16(text, kAnsiCodePage) : utf16ToWtf8(text);
    const char* type = holds(c) ? "text" : "blob";
    const Stored s = stored(*p_, key, bGlobal, scope);
    EXPECT_EQ(s.hex, hexOf(bytes));
    if (bytes.size() < kLongValueBytes) {
      EXPECT_EQ(s.hasext, "0");
      EXPECT_EQ(s.rowType, type);
      EXPECT_TRUE(s.pieceTypes.empty());
      return;
    }
    EXPECT_EQ(s.hasext, "1");
    EXPECT_EQ(s.rowType, "text");  // the row of a long value holds '' in either form
    EXPECT_EQ(s.pieceTypes, std::vector<std::string>(s.pieceTypes.size(), type));
    EXPECT_EQ(s.pieceTypes.size(), (bytes.size() + kPieceBytes - 1) / kPieceBytes);
    for (const size_t n : s.pieceBytes) EXPECT_LE(n, kPieceBytes);
  }

  unsigned saved_ = 0;
  std::unique_ptr<TestProcess> p_;
  std::unique_ptr<Page> page_;
};

INSTANTIATE_TEST_SUITE_P(FlavoursAndCodePages, LosslessValuesTest,
                         ::testing::Combine(::testing::Values(Flavour::activeX(), Flavour::npapi()),
                                            ::testing::Values(936u, 437u)),
                         [](const ::testing::TestParamInfo<std::tuple<Flavour, unsigned>>& param) {
                           return std::string(std::get<0>(param.param).isNpapi() ? "Npapi"
                                                                                 : "ActiveX") +
                                  std::to_string(std::get<1>(param.param));
                         });

TEST_P(LosslessValuesTest, EveryValueReadsBackAsWritten) {
  const std::vector<ValueCase> cases = valueCases();
  for (size_t i = 0; i < cases.size(); ++i) {
    const ValueCase& c = cases[i];
    if (c.activeXOnly && npapi()) continue;
    for (const Scope scope : {Scope::Session, Scope::Local}) {
      for (const bool bGlobal : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (scope == Scope::Session ? ", session" : ", local") +
                     (bGlobal ? ", no domain" : ", domain"));
        const std::string key = "k" + std::to_string(i);
        ASSERT_TRUE(page_->set(key, c.text, bGlobal, scope));
        EXPECT_TRUE(page_->get(key, bGlobal, scope) == expectedBack(c))
            << "read back " << utf16ToUtf8(page_->get(key, bGlobal, scope)).substr(0, 60);
        expectStoredForm(c, key, bGlobal, scope);
      }
    }
  }
  // Two different emoji are two different values.
  EXPECT_TRUE(page_->get("k1", false, Scope::Session) != page_->get("k2", false, Scope::Session));
}

// Rewrites go from one form to the other, short and long, and each reads back right; a rewrite,
// remove, clear or sweep leaves no piece of either form behind.
TEST_P(LosslessValuesTest, RewritesBetweenFormsLeaveNothingBehind) {
  const std::u16string emoji = u"\U0001F600";
  const std::u16string longLossless = std::u16string(4094, u'x') + emoji + u"tail";
  const std::u16string longPlain = std::u16string(9000, u'p');
  const std::u16string sequence[] = {emoji + u"1", u"plain",     longLossless, longPlain,
                                     longLossless, emoji + u"2", longPlain,    u"plain again"};
  for (const Scope scope : {Scope::Session, Scope::Local}) {
    for (const std::u16string& value : sequence) {
      SCOPED_TRACE(utf16ToUtf8(value.substr(0, 12)) + " (" + std::to_string(value.size()) + ")");
      ASSERT_TRUE(page_->set("m", value, false, scope));
      EXPECT_TRUE(page_->get("m", false, scope) == value);
      // Its own pieces, as many as its bytes need, and no others anywhere.
      const Stored s = stored(*p_, "m", false, scope);
      EXPECT_EQ(s.pieceTypes.size(), s.hasext == "1" ? (s.hex.size() / 2 + 4095) / 4096 : 0u);
      EXPECT_EQ(p_->column("select count(*) from offline_cache_ext").at(0),
                std::to_string(s.pieceTypes.size()));
    }
  }
  ASSERT_TRUE(page_->remove("m", false, Scope::Session));
  ASSERT_TRUE(page_->remove("m", false, Scope::Local));
  EXPECT_EQ(p_->column("select count(*) from offline_cache_ext").at(0), "0");

  // clear takes the pieces of both forms with its rows, and only those.
  ASSERT_TRUE(page_->set("a", longLossless, false, Scope::Session));
  ASSERT_TRUE(page_->set("b", longPlain, false, Scope::Session));
  ASSERT_TRUE(page_->set("c", longLossless, true, Scope::Session));
  ASSERT_TRUE(page_->set("d", longLossless, false, Scope::Local));
  ASSERT_TRUE(page_->clear(false, Scope::Session));
  EXPECT_EQ(p_->column("select count(*) from offline_cache_ext").at(0), "4");
  EXPECT_TRUE(page_->get("c", true, Scope::Session) == longLossless);
  EXPECT_TRUE(page_->get("d", false, Scope::Local) == longLossless);
  ASSERT_TRUE(page_->clear(true, Scope::Session));
  ASSERT_TRUE(page_->clear(false, Scope::Local));
  EXPECT_EQ(p_->column("select count(*) from offline_cache_ext").at(0), "0");
  EXPECT_EQ(p_->column("select count(*) from offline_cache").at(0), "0");

  // A session ended by the start-up sweep goes with its pieces of either form.
  ASSERT_TRUE(page_->set("e", longLossless, false, Scope::Session));
  ASSERT_TRUE(page_->set("f", longPlain, false, Scope::Session));
  page_.reset();
  p_->clock().advance(60 * 60);
  page_ = openPage(*p_);
  EXPECT_EQ(p_->column("select count(*) from offline_cache").at(0), "0");
  EXPECT_EQ(p_->column("select count(*) from offline_cache_ext").at(0), "0");
}

// Rows as an older writer leaves them: text literals of any bytes, valid in the code page or
// not, UTF-8 lookalikes and blob-literal lookalikes included. They read exactly as they always
// did: the bytes read in the ANSI code page. An older writer's rewrite of a value this version
// kept whole reads right too.
TEST_P(LosslessValuesTest, RowsOfAnOlderWriterReadAsTheyAlwaysDid) {
  const std::vector<std::string> olderValues = {
      "plain",
      "\xD6\xD0\xCE\xC4",  // 中文 in 936
      "\x80",              // the euro sign in 936, a C1 byte elsewhere
      "\x81",              // a lead byte with nothing after it
      "\xFF\xFE",          // no character in 936
      "\xF0\x9F\x98\x80",  // the UTF-8 of an emoji, as text
      "\xEF\xBB\xBF"
      "bom",                              // a UTF-8 byte-order mark, as text
      "X'F09F9880'",                      // a blob literal's spelling, as text
      "?\?",                              // what an older version kept of an emoji
      std::string(300, '\xB0') + "\xA1",  // long, ending in half a character
      std::string(4095, 'a') + "\xD6\xD0" + std::string(200, 'b'),  // across the piece edge
  };
  Connection older = p_->inspect();
  for (size_t i = 0; i < olderValues.size(); ++i) {
    const std::string& bytes = olderValues[i];
    const std::string key = "old" + std::to_string(i);
    std::string quoted;
    for (const char c : bytes) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    if (bytes.size() < kLongValueBytes) {
      ASSERT_EQ(
          older.exec("insert into offline_cache(value,key,domain,timeout,issession) values('" +
                     quoted + "','" + key + "','a.com','2017-07-28 11:14:56',1)"),
          0);
    } else {
      ASSERT_EQ(older.exec("insert into offline_cache(value,key,domain,timeout,hasext,issession) "
                           "values('','" +
                           key + "','a.com','2017-07-28 11:14:56',1,1)"),
                0);
      const std::string id = std::to_string(older.lastInsertRowId());
      for (size_t at = 0; at < bytes.size(); at += kPieceBytes) {
        std::string piece;
        for (const char c : bytes.substr(at, kPieceBytes)) {
          piece += c == '\'' ? std::string("''") : std::string(1, c);
        }
        ASSERT_EQ(older.exec("insert into offline_cache_ext (parentid,value) values( " + id + ",'" +
                             piece + "') "),
                  0);
      }
    }
  }
  CodePages& pages = systemCodePages();
  p_->store().setCurrentDomain("a.com");
  for (size_t i = 0; i < olderValues.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string key = "old" + std::to_string(i);
    // The store hands back the very bytes, in the code-page form.
    EXPECT_EQ(storeGetItem(p_->store(), {key, false, Scope::Session}), ItemValue(olderValues[i]));
    // The page reads what it always read: the bytes in the ANSI code page (NPAPI then as UTF-8).
    std::u16string always = pages.toUtf16(olderValues[i], kAnsiCodePage);
    if (npapi()) always = utf8ToUtf16(utf16ToUtf8(always));
    EXPECT_TRUE(page_->get(key, false, Scope::Session) == always);
  }

  // This version keeps an emoji whole; an older version's rewrite of the item (old pieces
  // deleted, text pieces and '' written) and a rewrite of a short one then read as text.
  const std::u16string longLossless = std::u16string(5000, u'x') + u"\U0001F600";
  ASSERT_TRUE(page_->set("shared", longLossless, false, Scope::Session));
  ASSERT_TRUE(page_->set("short", u"\U0001F600", false, Scope::Session));
  const std::string id = p_->column("select id from offline_cache where key='shared'").at(0);
  ASSERT_EQ(older.exec("delete from offline_cache_ext where parentid = " + id + " "), 0);
  ASSERT_EQ(older.exec("insert into offline_cache_ext (parentid,value) values( " + id + ",'" +
                       std::string(300, 'o') + "') "),
            0);
  ASSERT_EQ(older.exec("update offline_cache set value  = '',hasext= 1 ,timeout='2017-07-28 "
                       "11:14:56' where key = 'shared' and domain = 'a.com' and issession=1"),
            0);
  ASSERT_EQ(older.exec("update offline_cache set value  = '?\?',hasext= 0 ,timeout='2017-07-28 "
                       "11:14:56' where key = 'short' and domain = 'a.com' and issession=1"),
            0);
  EXPECT_TRUE(page_->get("shared", false, Scope::Session) == std::u16string(300, u'o'));
  EXPECT_TRUE(page_->get("short", false, Scope::Session) == u"?\?");
  // And this version's rewrite of an older row.
  ASSERT_TRUE(page_->set("old0", u"\U0001F600 again", false, Scope::Session));
  EXPECT_TRUE(page_->get("old0", false, Scope::Session) == u"\U0001F600 again");
}

// The conversion itself, on every system (under Wine the system's code page stays 936, but a
// code page can still be named): text the code page holds keeps the bytes the system's own
// conversion gives, everything else goes whole; both read back as written.
TEST(ValueTextTest, FormsAndRoundTripsPerCodePage) {
  CodePages& pages = systemCodePages();
  for (const unsigned codePage : {936u, 437u, 1252u, unsigned{kUtf8CodePage}}) {
    for (const ValueCase& c : valueCases()) {
      SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(codePage));
      const std::u16string& text = c.text;
      const ItemValue value = valueFromText(pages, c.text, codePage);
      if (codePage == 936) {
        EXPECT_EQ(!value.isUnicode(), c.in936);
      } else if (codePage == 437) {
        EXPECT_EQ(!value.isUnicode(), c.in437);
      }
      if (!value.isUnicode()) {
        EXPECT_EQ(value.bytes, pages.fromUtf16(text, codePage));
      } else {
        EXPECT_EQ(value.bytes, utf16ToWtf8(text));
      }
      EXPECT_TRUE(textOfValue(pages, value, codePage) == text);
    }
  }
  // A code-page value reads as it always did, whatever its bytes.
  EXPECT_EQ(textOfValue(pages, ItemValue("\xD6\xD0"), 936), u"\u4E2D");
  EXPECT_EQ(textOfValue(pages, ItemValue::unicode("\xD6\xD0"), 936), u"\uFFFD\uFFFD");
}

}  // namespace
}  // namespace ofc::test
