// The method set as the NPAPI plug-in offers it: argument forms, optional trailing arguments,
// results, message boxes beside the last-error text, properties and key limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flavour_param.h"
#include "script/npapi_methods.h"
#include "test_support.h"

namespace ofc::test {
namespace {

// Short builders for script arguments: each wraps one C++ value in the matching ScriptValue type,
// so a case table can read as S("k"), B(true), I(30).
ScriptValue S(const std::string& text) {
  return ScriptValue::makeString(text);
}
ScriptValue B(bool value) {
  return ScriptValue::makeBool(value);
}
ScriptValue I(int32_t value) {
  return ScriptValue::makeInt(value);
}
ScriptValue D(double value) {
  return ScriptValue::makeDouble(value);
}

// Turns a result into the text the tests compare against. Void, null and object give their type
// name, Int32 and Double give the number after the type, and strings come in double quotes, so
// empty text ("\"\"") differs from no result ("void").
std::string describe(const ScriptValue& v) {
  switch (v.type) {
    case ScriptValue::Type::Void:
      return "void";
    case ScriptValue::Type::Null:
      return "null";
    case ScriptValue::Type::Bool:
      return v.boolValue ? "true" : "false";
    case ScriptValue::Type::Int32:
      return "int " + std::to_string(v.intValue);
    case ScriptValue::Type::Double:
      return "double " + std::to_string(v.doubleValue);
    case ScriptValue::Type::String:
      return "\"" + v.stringValue + "\"";
    case ScriptValue::Type::Object:
      return "object";
  }
  // Reached only for a type value outside the listed enumerators.
  return "?";
}

class ScriptNpapiTest : public ::testing::Test {
 protected:
  // Drains the notices recorded while the fixture's process and NpapiMethods were built, so each
  // test starts with an empty notice list.
  ScriptNpapiTest() { p_.notices().take(); }

  // The result as text ("void", "true", "int 101", "\"text\""); invoke's own answer in invoked.
  std::string call(const std::string& name, const std::vector<ScriptValue>& args,
                   bool* invoked = nullptr) {
    ScriptValue result;
    const bool ok = methods_.invoke(name, args, result);
    if (invoked) *invoked = ok;
    // Without an invoked pointer, a false answer from invoke fails the test; a caller that passes
    // one does that check itself, as the unknown-name test does.
    EXPECT_TRUE(ok || invoked) << name << " failed toward the browser";
    return describe(result);
  }
  std::vector<std::string> rows() {
    // Each stored row reads key@domain/issession=value timeout, in insertion order. An empty
    // domain (the no-domain space) shows as nothing between @ and /, and issession is 1 for
    // setItem rows and 0 for setLocalItem rows.
    return p_.column(
        "select key || '@' || domain || '/' || issession || '=' || value || ' ' || timeout "
        "from offline_cache order by id");
  }

  // p_ is declared before methods_, so the process exists when NpapiMethods is built from it with
  // the page domain a.com.
  TestProcess p_{Flavour::npapi()};
  NpapiMethods methods_{p_.process(), "a.com"};
};

TEST_F(ScriptNpapiTest, SetLocalItemArgumentForms) {
  struct Case {
    const char* name;
    std::vector<ScriptValue> extra;  // after key and value
    const char* result;
    const char* row;  // key@domain/issession=value timeout, or null when nothing is written
  };
  // Each extra list follows key and value. An integer 30 puts the timeout 30 seconds after the
  // test clock's start, a double 2.9 is cut to 2 seconds, 3600.5 becomes one hour, and -1.0 gives
  // the same timeout as no lifetime, while 0 stores a far-future timeout. Any value below -1, a
  // string lifetime, a number where bGlobal goes or a fifth argument gives false and writes
  // nothing.
  const std::vector<Case> cases = {
      {"no lifetime", {}, "true", "k@a.com/0=v 2017-07-28 11:14:56"},
      {"bGlobal only", {B(true)}, "true", "k@/0=v 2017-07-28 11:14:56"},
      {"integer lifetime", {I(30)}, "true", "k@a.com/0=v 2017-07-28 11:15:26"},
      {"lifetime 0", {I(0)}, "true", "k@a.com/0=v 2116-07-28 11:14:56"},
      {"double truncated", {D(2.9)}, "true", "k@a.com/0=v 2017-07-28 11:14:58"},
      {"-1.0", {D(-1.0)}, "true", "k@a.com/0=v 2017-07-28 11:14:56"},
      {"bGlobal and lifetime", {B(true), I(30)}, "true", "k@/0=v 2017-07-28 11:15:26"},
      {"bGlobal and double lifetime",
       {B(false), D(3600.5)},
       "true",
       "k@a.com/0=v 2017-07-28 12:14:56"},
      {"-2", {I(-2)}, "false", nullptr},
      {"-2.0", {D(-2.0)}, "false", nullptr},
      {"string lifetime", {S("30")}, "false", nullptr},
      {"bGlobal and -2", {B(true), I(-2)}, "false", nullptr},
      {"number as bGlobal", {I(1), I(30)}, "false", nullptr},
      {"too many", {B(true), I(30), I(1)}, "false", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied before each case, so rows() shows only the row this case wrote, or none.
    p_.inspect().exec("delete from offline_cache");
    std::vector<ScriptValue> args = {S("k"), S("v")};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(call("setLocalItem", args), c.result);
    EXPECT_EQ(rows(), c.row ? std::vector<std::string>{c.row} : std::vector<std::string>{});
  }
  // A lone key and a key that is not a string are refused as well; the last rows() check shows
  // that neither wrote anything.
  EXPECT_EQ(call("setLocalItem", {S("k")}), "false");
  EXPECT_EQ(call("setLocalItem", {I(1), S("v")}), "false");
  EXPECT_TRUE(rows().empty());
}

TEST_F(ScriptNpapiTest, SessionMethodsTakeAnOptionalBGlobal) {
  // The optional third argument must be a Bool: the string "true" is refused and, like the call
  // without a value, writes no row.
  EXPECT_EQ(call("setItem", {S("k"), S("domain")}), "true");
  EXPECT_EQ(call("setItem", {S("k"), S("global"), B(true)}), "true");
  EXPECT_EQ(call("setItem", {S("k"), S("x"), S("true")}), "false");
  EXPECT_EQ(call("setItem", {S("k")}), "false");
  EXPECT_EQ(rows(), (std::vector<std::string>{"k@a.com/1=domain 2017-07-28 11:14:56",
                                              "k@/1=global 2017-07-28 11:14:56"}));

  EXPECT_EQ(call("getItem", {S("k")}), "\"domain\"");
  EXPECT_EQ(call("getItem", {S("k"), B(true)}), "\"global\"");
  // A wrongly typed bGlobal, or no key, gives no result at all (void), unlike a missing item,
  // which reads back as empty text.
  EXPECT_EQ(call("getItem", {S("k"), S("x")}), "void");
  EXPECT_EQ(call("getItem", {}), "void");
  EXPECT_EQ(call("containsKey", {S("k"), B(true)}), "true");
  EXPECT_EQ(call("containsKey", {S("k"), I(1)}), "false");
  EXPECT_EQ(call("removeItem", {S("k"), B(true)}), "true");
  // After removal the read is a successful empty string, not void.
  EXPECT_EQ(call("getItem", {S("k"), B(true)}), "\"\"");
  EXPECT_EQ(call("removeItem", {S("k")}), "true");
  EXPECT_TRUE(rows().empty());
}

// The one-argument removeItem and containsKey say when the item is missing; the forms with
// bGlobal say nothing.
TEST_F(ScriptNpapiTest, MissingItemNoticesDependOnTheForm) {
  // Both one-argument forms return false and show a box with the missing-item text and caption.
  EXPECT_EQ(call("removeItem", {S("missing")}), "false");
  EXPECT_TRUE(reported(p_, "查询表项不存在。", "温馨提示"));
  EXPECT_EQ(call("containsKey", {S("missing")}), "false");
  EXPECT_TRUE(reported(p_, "查询表项不存在。", "温馨提示"));

  clearReports(p_);
  // With bGlobal given, removeItem answers true for a missing key and containsKey answers false,
  // and neither shows a box.
  EXPECT_EQ(call("removeItem", {S("missing"), B(false)}), "true");
  EXPECT_EQ(call("containsKey", {S("missing"), B(false)}), "false");
  EXPECT_TRUE(nothingReported(p_));

  // The one-argument removeItem looks in the current domain only.
  ASSERT_EQ(call("setItem", {S("g"), S("v"), B(true)}), "true");
  // g sits in the no-domain space, so the domain-only lookup misses it, reports it missing and
  // leaves its row in place.
  EXPECT_EQ(call("removeItem", {S("g")}), "false");
  EXPECT_TRUE(reported(p_, "查询表项不存在。", "温馨提示"));
  EXPECT_EQ(rows().size(), 1u);
}

TEST_F(ScriptNpapiTest, WrongFormsOfClearDeleteNothing) {
  ASSERT_EQ(call("setItem", {S("s"), S("v")}), "true");
  ASSERT_EQ(call("setLocalItem", {S("l"), S("v"), I(0)}), "true");
  ASSERT_EQ(call("setItem", {S("gs"), S("v"), B(true)}), "true");
  // A non-Bool argument or a second argument makes clear and clearLocal return false before
  // anything is deleted, so all three rows stay.
  EXPECT_EQ(call("clear", {S("x")}), "false");
  EXPECT_EQ(call("clearLocal", {I(1)}), "false");
  EXPECT_EQ(call("clear", {B(true), B(true)}), "false");
  EXPECT_EQ(rows().size(), 3u);

  // clear(true) deletes only the no-domain session item gs; clear() then takes the domain's
  // session item s, and clearLocal() takes the local item l.
  EXPECT_EQ(call("clear", {B(true)}), "true");
  EXPECT_EQ(rows().size(), 2u);
  EXPECT_EQ(call("clear", {}), "true");
  EXPECT_EQ(call("clearLocal", {}), "true");
  EXPECT_TRUE(rows().empty());
}

TEST_F(ScriptNpapiTest, LocalMethodsCheckExpiry) {
  ASSERT_EQ(call("setLocalItem", {S("k"), S("v"), I(60)}), "true");
  ASSERT_EQ(call("setItem", {S("session-only"), S("v")}), "true");
  // The item has a 60-second lifetime: at exactly 60 seconds it still reads, and one second later
  // it has expired.
  p_.clock().advance(60);  // alive at the timeout's own second
  EXPECT_EQ(call("getLocalItem", {S("k")}), "\"v\"");
  EXPECT_EQ(call("containsLocalKey", {S("k"), B(false)}), "true");

  p_.clock().advance(1);
  clearReports(p_);
  // An expired item reads as empty text with the timeout box, and containsLocalKey answers false
  // with the same box.
  EXPECT_EQ(call("getLocalItem", {S("k")}), "\"\"");
  EXPECT_TRUE(reported(p_, "操作超时……", "温馨提示"));
  EXPECT_EQ(call("containsLocalKey", {S("k")}), "false");
  EXPECT_TRUE(reported(p_, "操作超时……", "温馨提示"));
  // Local methods do not see session items, so the session-only key is reported missing.
  EXPECT_EQ(call("getLocalItem", {S("session-only")}), "\"\"");
  EXPECT_TRUE(reported(p_, "查询表项不存在。", "温馨提示"));
  EXPECT_EQ(call("getLocalItem", {S("k"), S("x")}), "void");

  // removeLocalItem(key, bGlobal) checks expiry first; removeLocalItem(key) does not.
  EXPECT_EQ(call("removeLocalItem", {S("k"), B(false)}), "false");
  // The two-argument form refused the expired item, so both rows remain; the one-argument form
  // then deletes it, leaving only the session item.
  EXPECT_EQ(rows().size(), 2u);
  EXPECT_EQ(call("removeLocalItem", {S("k")}), "true");
  EXPECT_EQ(rows().size(), 1u);
}

TEST_F(ScriptNpapiTest, FixedAnswersAndUnknownNames) {
  EXPECT_EQ(call("getPluginAvailable", {}), "true");
  EXPECT_EQ(call("GetActiveVersion", {}), "int 101");

  bool invoked = true;
  // alertMsg is a known method, yet invoke returns false when it gets no arguments. An unknown
  // name also returns false, and RunPlugin is not offered in this flavour.
  call("alertMsg", {}, &invoked);
  EXPECT_FALSE(invoked);
  EXPECT_TRUE(methods_.hasMethod("alertMsg"));
  call("noSuchMethod", {}, &invoked);
  EXPECT_FALSE(invoked);
  EXPECT_FALSE(methods_.hasMethod("noSuchMethod"));
  EXPECT_FALSE(methods_.hasMethod("RunPlugin"));
}

TEST_F(ScriptNpapiTest, LastErrorIsReadAndClearedOnRequest) {
  // This leaves the missing-item text as the last error. Passing false or nothing reads the text
  // without clearing it, while true reads it and then clears it, so the second read with true
  // gives empty text. The successful setItem in between does not reset it.
  call("removeItem", {S("missing")});
  EXPECT_EQ(call("getPluginLastErr", {B(false)}), "\"查询表项不存在。\"");
  EXPECT_EQ(call("getPluginLastErr", {}), "\"查询表项不存在。\"");
  // A successful call leaves the text.
  EXPECT_EQ(call("setItem", {S("k"), S("v")}), "true");
  EXPECT_EQ(call("getPluginLastErr", {B(true)}), "\"查询表项不存在。\"");
  EXPECT_EQ(call("getPluginLastErr", {B(true)}), "\"\"");
}

TEST_F(ScriptNpapiTest, DoMainReadsAs100AndWritingItMovesTheObjectsDomain) {
  ScriptValue value;
  // DoMain reads as the integer 100 both before and after a write; the write only changes the
  // object's current domain.
  EXPECT_TRUE(methods_.getProperty("DoMain", value));
  EXPECT_EQ(describe(value), "int 100");

  ASSERT_EQ(call("setItem", {S("k"), S("a")}), "true");
  EXPECT_EQ(methods_.setProperty("DoMain", S("b.com")), PropertyWrite::Taken);
  EXPECT_EQ(methods_.page().currentDomain(), "b.com");
  EXPECT_TRUE(methods_.getProperty("DoMain", value));
  EXPECT_EQ(describe(value), "int 100");

  // Under b.com the a.com item is not visible, and a new setItem writes a separate b.com row
  // beside it.
  EXPECT_EQ(call("getItem", {S("k")}), "\"\"");
  ASSERT_EQ(call("setItem", {S("k"), S("b")}), "true");
  EXPECT_EQ(rows(), (std::vector<std::string>{"k@a.com/1=a 2017-07-28 11:14:56",
                                              "k@b.com/1=b 2017-07-28 11:14:56"}));
  // A non-string value is refused and the domain stays b.com.
  EXPECT_EQ(methods_.setProperty("DoMain", I(5)), PropertyWrite::Refused);
  EXPECT_EQ(methods_.page().currentDomain(), "b.com");
}

TEST_F(ScriptNpapiTest, KeyLimitsCountUtf8AndAnsiBytes) {
  // Under code page 936 the repeated character below takes two ANSI bytes and three UTF-8 bytes,
  // so each key limit can be reached on its own.
  ASSERT_TRUE(setSystemCodePage(936));
  const auto repeat = [](const std::string& unit, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += unit;
    return out;
  };
  const std::string thai = "\xE0\xB8\x81";  // U+0E01: 3 UTF-8 bytes, '?' in code page 936
  struct Case {
    const char* name;
    std::string key;
    bool accepted;
  };
  // The accepted cases put the limits at 80 ANSI bytes and 240 UTF-8 bytes. Forty of the repeated
  // character make 80 ANSI bytes and pass, while 41 make 82 and fail. Eighty thai characters are
  // 240 UTF-8 bytes but only 80 ANSI bytes, since each becomes one '?'.
  const std::vector<Case> cases = {
      {"80 ASCII", std::string(80, 'k'), true},
      {"81 ASCII", std::string(81, 'k'), false},
      {"40 Chinese: 120 UTF-8, 80 ANSI bytes", repeat("键", 40), true},
      {"41 Chinese: 82 ANSI bytes", repeat("键", 41), false},
      {"240 UTF-8 bytes, 80 ANSI bytes", repeat(thai, 80), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(call("setItem", {S(c.key), S("v")}), c.accepted ? "true" : "false");
    // setLocalItem gets bGlobal true and lifetime 0, so its rows go to the no-domain space with no
    // expiry.
    EXPECT_EQ(call("setLocalItem", {S(c.key), S("v"), B(true), I(0)}),
              c.accepted ? "true" : "false");
  }
  // Three accepted keys, each written once by setItem and once by setLocalItem.
  EXPECT_EQ(rows().size(), 6u);
}

// A key of characters the ANSI code page turns into one '?' each sits on both limits at once:
// 80 of them are 240 UTF-8 bytes and 80 ANSI bytes, and pass; one byte more is refused.
TEST_F(ScriptNpapiTest, KeyOf240Utf8BytesPassesAndOneMoreIsRefused) {
  ASSERT_TRUE(setSystemCodePage(936));
  std::string key;
  for (int i = 0; i < 80; ++i) key += "\xE0\xB8\x81";  // U+0E01, not in code page 936
  ASSERT_EQ(key.size(), 240u);
  // Confirms that the conversion maps each of the 80 characters to a single '?', so the key sits
  // exactly on both limits before one ASCII byte is added.
  ASSERT_EQ(p_.process().platform().codePages->fromUtf16(utf8ToUtf16(key), kAnsiCodePage),
            std::string(80, '?'));
  EXPECT_EQ(call("setItem", {S(key), S("v")}), "true");
  EXPECT_EQ(call("setItem", {S(key + "a"), S("v")}), "false");
}

TEST_F(ScriptNpapiTest, ValuesRoundTripThroughTheAnsiCodePage) {
  ASSERT_TRUE(setSystemCodePage(936));
  // One ASCII byte plus 4096 two-byte characters make 8193 ANSI bytes, so a 4096-byte piece ends
  // after the first byte of a character and the round trip must join it again.
  std::string longValue = "a";  // 8193 ANSI bytes: a piece boundary inside a character
  for (int i = 0; i < 4096; ++i) longValue += "汉";
  ASSERT_EQ(call("setLocalItem", {S("长"), S(longValue), I(0)}), "true");
  // A short value with an apostrophe, stored and read back unchanged.
  ASSERT_EQ(call("setItem", {S("键"), S("值'")}), "true");
  EXPECT_EQ(call("getLocalItem", {S("长")}), "\"" + longValue + "\"");
  EXPECT_EQ(call("getItem", {S("键")}), "\"值'\"");
  // Only the long value is spread into offline_cache_ext: two full 4096-byte pieces and a final
  // 1-byte piece.
  EXPECT_EQ(p_.column("select length(cast(value as blob)) from offline_cache_ext order by rowid"),
            (std::vector<std::string>{"4096", "4096", "1"}));
}

// When the store cannot be opened at activation, the object still answers: every item method
// returns its failure value.
TEST(ScriptNpapiUnopenedTest, ItemMethodsFailWhenTheStoreDidNotOpen) {
  TestProcess p(Flavour::npapi());
  // The store folder points at a folder that does not exist before NpapiMethods is built, so
  // activation cannot open the store and records one notice with caption tipO.
  p.cacheStore().setStoreFolderOverride(p.storeFolder() + "missing/");
  NpapiMethods methods(p.process(), "a.com");
  const std::vector<RecordedNotice> atStart = p.notices().take();
  ASSERT_EQ(atStart.size(), 1u);
  EXPECT_EQ(atStart[0].caption, std::optional<std::string>("tipO"));

  ScriptValue result;
  // invoke still answers true for each call here. The item methods give their failure values,
  // false or empty text, with no further notice, and getPluginAvailable stays true.
  EXPECT_TRUE(methods.invoke("setItem", {S("k"), S("v")}, result));
  EXPECT_EQ(describe(result), "false");
  EXPECT_TRUE(methods.invoke("setLocalItem", {S("k"), S("v"), I(0)}, result));
  EXPECT_EQ(describe(result), "false");
  EXPECT_TRUE(methods.invoke("clear", {}, result));
  EXPECT_EQ(describe(result), "false");
  EXPECT_TRUE(methods.invoke("containsKey", {S("k"), B(false)}, result));
  EXPECT_EQ(describe(result), "false");
  EXPECT_TRUE(p.notices().take().empty());
  EXPECT_TRUE(methods.invoke("getItem", {S("k")}, result));
  EXPECT_EQ(describe(result), "\"\"");
  EXPECT_TRUE(methods.invoke("getPluginAvailable", {}, result));
  EXPECT_EQ(describe(result), "true");
}

}  // namespace
}  // namespace ofc::test
