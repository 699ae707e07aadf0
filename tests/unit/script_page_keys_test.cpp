// What a page learns of its keys, in both flavours: getKeys and getLocalKeys list the keys of its
// session items and of its live local items, of its domain or of the no-domain space, in the
// order the items were first stored, joined by U+0000; and a key that holds U+0000 is refused
// by every item method (false or empty text, with the reason in the last-error text), never cut
// at it onto another item.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flavour_param.h"
#include "script/control_methods.h"
#include "script/key_limits.h"
#include "script/npapi_methods.h"
#include "test_support.h"

namespace ofc::test {
namespace {

using namespace std::string_literals;

// The item methods of either flavour, with keys and values as UTF-8 and answers as plain values.
class Page {
 public:
  // A common face for both flavours, so one parameterised test drives either. bGlobal picks the
  // no-domain space, scope picks session or local items, and lSecond is the local lifetime, which
  // session items ignore.
  virtual ~Page() = default;
  virtual bool set(const std::string& key, const std::string& value, bool bGlobal, Scope scope,
                   int lSecond = 0) = 0;
  // The text read back, or "<void>" when the call gave no result.
  virtual std::string get(const std::string& key, bool bGlobal, Scope scope) = 0;
  virtual bool remove(const std::string& key, bool bGlobal, Scope scope) = 0;
  virtual bool contains(const std::string& key, bool bGlobal, Scope scope) = 0;
  virtual std::string keys(bool bGlobal, Scope scope) = 0;
};

class ControlPage : public Page {
 public:
  // Sets the domain before the window is created, then runs one heartbeat cycle when the control
  // has a heartbeat, so the page is ready before the first item call.
  explicit ControlPage(TestProcess& p) : control_(p.process()) {
    control_.setDoMain(u"a.com");
    control_.onWindowCreated();
    if (StampHeartbeat* heartbeat = control_.heartbeat()) heartbeat->runCycleNow();
  }
  bool set(const std::string& key, const std::string& value, bool bGlobal, Scope scope,
           int lSecond) override {
    const std::u16string k = utf8ToUtf16(key);
    const std::u16string v = utf8ToUtf16(value);
    // The control reports success as 1 and any other answer counts as failure here, whereas remove
    // and contains treat any non-zero answer as true.
    return (scope == Scope::Session ? control_.setItem(k, v, bGlobal)
                                    : control_.setLocalItem(k, v, bGlobal, lSecond)) == 1;
  }
  std::string get(const std::string& key, bool bGlobal, Scope scope) override {
    const std::u16string k = utf8ToUtf16(key);
    return utf16ToUtf8(scope == Scope::Session ? control_.getItem(k, bGlobal)
                                               : control_.getLocalItem(k, bGlobal));
  }
  bool remove(const std::string& key, bool bGlobal, Scope scope) override {
    const std::u16string k = utf8ToUtf16(key);
    return (scope == Scope::Session ? control_.removeItem(k, bGlobal)
                                    : control_.removeLocalItem(k, bGlobal)) != 0;
  }
  bool contains(const std::string& key, bool bGlobal, Scope scope) override {
    const std::u16string k = utf8ToUtf16(key);
    return (scope == Scope::Session ? control_.containsKey(k, bGlobal)
                                    : control_.containsLocalKey(k, bGlobal)) != 0;
  }
  std::string keys(bool bGlobal, Scope scope) override {
    return utf16ToUtf8(scope == Scope::Session ? control_.getKeys(bGlobal)
                                               : control_.getLocalKeys(bGlobal));
  }

 private:
  ControlMethods control_;
};

class ObjectPage : public Page {
 public:
  explicit ObjectPage(TestProcess& p) : methods_(p.process(), "a.com") {}
  bool set(const std::string& key, const std::string& value, bool bGlobal, Scope scope,
           int lSecond) override {
    // bGlobal is always passed, so these calls use the two-argument NPAPI forms; for local items
    // the lifetime follows as an Int32.
    NpapiMethods::Args args = {S(key), S(value), B(bGlobal)};
    if (scope == Scope::Local) args.push_back(ScriptValue::makeInt(lSecond));
    return truth(scope == Scope::Session ? methods_.setItem(args) : methods_.setLocalItem(args));
  }
  std::string get(const std::string& key, bool bGlobal, Scope scope) override {
    const NpapiMethods::Args args = {S(key), B(bGlobal)};
    return text(scope == Scope::Session ? methods_.getItem(args) : methods_.getLocalItem(args));
  }
  bool remove(const std::string& key, bool bGlobal, Scope scope) override {
    const NpapiMethods::Args args = {S(key), B(bGlobal)};
    return truth(scope == Scope::Session ? methods_.removeItem(args)
                                         : methods_.removeLocalItem(args));
  }
  bool contains(const std::string& key, bool bGlobal, Scope scope) override {
    const NpapiMethods::Args args = {S(key), B(bGlobal)};
    return truth(scope == Scope::Session ? methods_.containsKey(args)
                                         : methods_.containsLocalKey(args));
  }
  std::string keys(bool bGlobal, Scope scope) override {
    return text(methods_.getKeys({B(bGlobal)}, scope));
  }

 private:
  static ScriptValue S(const std::string& text) { return ScriptValue::makeString(text); }
  static ScriptValue B(bool value) { return ScriptValue::makeBool(value); }
  // Only a Bool true counts as success; a void result reads as false.
  static bool truth(const ScriptValue& value) { return value.isBool() && value.boolValue; }
  static std::string text(const ScriptValue& value) {
    // A non-string result shows as "<void>", so it cannot be mistaken for empty text.
    return value.isString() ? value.stringValue : "<void>";
  }

  NpapiMethods methods_;
};

class PageKeysTest : public ::testing::TestWithParam<Flavour> {
 protected:
  // The flavour parameter picks which Page wraps the process.
  PageKeysTest() : p_(GetParam()) {
    if (GetParam().isNpapi()) {
      page_ = std::make_unique<ObjectPage>(p_);
    } else {
      page_ = std::make_unique<ControlPage>(p_);
    }
    // The page's first stamp written, so that the test's own hold of the lock meets no write.
    if (StampHeartbeat* heartbeat = p_.cacheStore().heartbeat()) heartbeat->runCycleNow();
    // Drops the notices and last-error text left by construction, so each test checks only its own
    // calls.
    clearReports(p_);
  }

  std::string listed(bool bGlobal, Scope scope) { return page_->keys(bGlobal, scope); }

  TestProcess p_;
  std::unique_ptr<Page> page_;
};

// Each test runs once per flavour, named by flavourName.
INSTANTIATE_TEST_SUITE_P(Flavours, PageKeysTest,
                         ::testing::Values(Flavour::activeX(), Flavour::npapi()), flavourName);

TEST_P(PageKeysTest, KeysInTheOrderFirstStoredPerScopeAndSpace) {
  // With no items the list is empty text, and the last-error text stays empty.
  EXPECT_EQ(listed(false, Scope::Session), "") << "no items: empty text";
  EXPECT_EQ(lastError(p_), "") << "an empty list is no failure";

  ASSERT_TRUE(page_->set("b", "1", false, Scope::Session));
  ASSERT_TRUE(page_->set("\xE4\xB8\xAD\xE6\x96\x87", "2", false, Scope::Session));
  ASSERT_TRUE(page_->set("a", "3", false, Scope::Session));
  ASSERT_TRUE(page_->set("\xF0\x9F\x98\x80 emoji", "4", false, Scope::Session));
  // A rewrite, even of a long value, keeps the item's place.
  ASSERT_TRUE(page_->set("b", std::string(5000, 'x'), false, Scope::Session));
  ASSERT_TRUE(page_->set("g", "global", true, Scope::Session));
  ASSERT_TRUE(page_->set("local", "l", false, Scope::Local, 3600));
  ASSERT_TRUE(page_->set("gl", "l", true, Scope::Local, 3600));

  // Keys come joined by U+0000 in the order they were first stored, with b still first despite its
  // rewrite. Each scope and space lists only its own keys.
  EXPECT_EQ(listed(false, Scope::Session),
            "b\0\xE4\xB8\xAD\xE6\x96\x87\0a\0\xF0\x9F\x98\x80 emoji"s);
  EXPECT_EQ(listed(true, Scope::Session), "g");
  EXPECT_EQ(listed(false, Scope::Local), "local");
  EXPECT_EQ(listed(true, Scope::Local), "gl");

  // Removing the multibyte key and storing it again moves it to the end of the list.
  ASSERT_TRUE(page_->remove("\xE4\xB8\xAD\xE6\x96\x87", false, Scope::Session));
  ASSERT_TRUE(page_->set("\xE4\xB8\xAD\xE6\x96\x87", "back", false, Scope::Session));
  EXPECT_EQ(listed(false, Scope::Session),
            "b\0a\0\xF0\x9F\x98\x80 emoji\0\xE4\xB8\xAD\xE6\x96\x87"s)
      << "an item stored again after its removal comes last";

  // Another domain's items are not this page's.
  Connection other = p_.inspect();
  // A row written straight into the table for b.com; exec returns 0 on success. The a.com list
  // must neither include it nor set an error.
  ASSERT_EQ(other.exec("insert into offline_cache(value,key,domain,timeout,issession) "
                       "values('x','theirs','b.com','2017-07-28 11:14:56',1)"),
            0);
  EXPECT_EQ(listed(false, Scope::Session).find("theirs"), std::string::npos);
  EXPECT_EQ(lastError(p_), "");
}

TEST_P(PageKeysTest, ExpiredLocalItemsAreNotListed) {
  ASSERT_TRUE(page_->set("soon", "v", false, Scope::Local, 60));
  ASSERT_TRUE(page_->set("later", "v", false, Scope::Local, 3600));
  ASSERT_TRUE(page_->set("forever", "v", false, Scope::Local, 0));
  EXPECT_EQ(listed(false, Scope::Local), "soon\0later\0forever"s);
  // Sixty-one seconds put soon one second past its 60-second lifetime. The further 3600 (3661 in
  // all) pass later's hour, while lifetime 0 keeps forever.
  p_.clock().advance(61);
  EXPECT_EQ(listed(false, Scope::Local), "later\0forever"s);
  EXPECT_EQ(page_->get("soon", false, Scope::Local), "") << "as getLocalItem no longer sees it";
  p_.clock().advance(3600);
  EXPECT_EQ(listed(false, Scope::Local), "forever");
}

TEST_P(PageKeysTest, AnItemLeftTwiceIsListedOnce) {
  ASSERT_TRUE(page_->set("k", "v", false, Scope::Session));
  ASSERT_TRUE(page_->set("after", "v", false, Scope::Session));
  Connection other = p_.inspect();
  // A second row with the same key, domain and session flag is added straight to the table after
  // the item named after. k is still listed once, in its first place.
  ASSERT_EQ(other.exec("insert into offline_cache(value,key,domain,timeout,issession) "
                       "values('v','k','a.com','2017-07-28 11:14:56',1)"),
            0);
  EXPECT_EQ(listed(false, Scope::Session), "k\0after"s);
}

TEST_P(PageKeysTest, ALockThatOutlastsTheBudgetIsReported) {
  ASSERT_TRUE(page_->set("k", "v", false, Scope::Session));
  Connection holder = p_.inspect();
  // The second connection holds an exclusive lock longer than the page waits, so the list comes
  // back empty and the last-error text names the lock; the rollback frees it.
  ASSERT_EQ(holder.exec("begin exclusive"), 0);
  EXPECT_EQ(listed(false, Scope::Session), "");
  EXPECT_EQ(lastError(p_), "数据库锁定");
  holder.exec("rollback");
}

// Every item method refuses a key that holds a NUL, before anything else: nothing is written,
// read or removed under the key cut at its NUL, and the last-error text says why (no box).
TEST_P(PageKeysTest, AKeyWithANulIsRefusedByEveryItemMethod) {
  // Both items are stored under foo, the part of the NUL key before its NUL, so any call that cut
  // the key there would reach them.
  ASSERT_TRUE(page_->set("foo", "kept", false, Scope::Session));
  ASSERT_TRUE(page_->set("foo", "kept local", false, Scope::Local, 3600));
  const std::string key = "foo\0bar"s;
  struct Case {
    const char* name;
    std::function<std::string()> call;
    const char* answer;
  };
  Page& page = *page_;
  // Each case expects what a refusal returns: "0" for a failed set, remove or contains, and empty
  // text for a get. The last case uses a NUL as the whole key.
  const std::vector<Case> cases = {
      {"setItem", [&] { return std::to_string(page.set(key, "x", false, Scope::Session)); }, "0"},
      {"setItem, no domain",
       [&] { return std::to_string(page.set(key, "x", true, Scope::Session)); }, "0"},
      {"setLocalItem", [&] { return std::to_string(page.set(key, "x", false, Scope::Local, 60)); },
       "0"},
      {"getItem", [&] { return page.get(key, false, Scope::Session); }, ""},
      {"getLocalItem", [&] { return page.get(key, false, Scope::Local); }, ""},
      {"containsKey", [&] { return std::to_string(page.contains(key, false, Scope::Session)); },
       "0"},
      {"containsLocalKey", [&] { return std::to_string(page.contains(key, false, Scope::Local)); },
       "0"},
      {"removeItem", [&] { return std::to_string(page.remove(key, false, Scope::Session)); }, "0"},
      {"removeLocalItem", [&] { return std::to_string(page.remove(key, false, Scope::Local)); },
       "0"},
      {"a NUL first", [&] { return std::to_string(page.set("\0"s, "x", false, Scope::Session)); },
       "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so the last-error text checked below comes from this call alone; no
    // notice box may be shown.
    clearReports(p_);
    EXPECT_EQ(c.call(), c.answer);
    EXPECT_EQ(lastError(p_), kKeyWithNulRefused);
    EXPECT_TRUE(p_.notices().take().empty());
  }
  // The foo items keep their values and only the two rows exist, so no call wrote, read or removed
  // under foo. The no-domain list is empty as well.
  EXPECT_EQ(page_->get("foo", false, Scope::Session), "kept");
  EXPECT_EQ(page_->get("foo", false, Scope::Local), "kept local");
  EXPECT_EQ(p_.column("select count(*) from offline_cache").at(0), "2");
  EXPECT_EQ(listed(true, Scope::Session), "");
}

// The NPAPI forms: () and (bGlobal); anything else gives no result and reads nothing.
TEST(PageKeysNpapiTest, ArgumentForms) {
  TestProcess p(Flavour::npapi());
  NpapiMethods methods(p.process(), "a.com");
  // One item in a.com and one in the no-domain space, so each list form shows which space it read.
  ASSERT_TRUE(
      methods.setItem({ScriptValue::makeString("d"), ScriptValue::makeString("v")}).boolValue);
  ASSERT_TRUE(methods
                  .setItem({ScriptValue::makeString("g"), ScriptValue::makeString("v"),
                            ScriptValue::makeBool(true)})
                  .boolValue);
  struct Case {
    const char* name;
    NpapiMethods::Args args;
    ScriptValue::Type type;
    const char* keys;
  };
  const std::vector<Case> cases = {
      {"no argument: the domain", {}, ScriptValue::Type::String, "d"},
      {"false", {ScriptValue::makeBool(false)}, ScriptValue::Type::String, "d"},
      {"true: the no-domain space", {ScriptValue::makeBool(true)}, ScriptValue::Type::String, "g"},
      {"a number", {ScriptValue::makeInt(1)}, ScriptValue::Type::Void, ""},
      {"a string", {ScriptValue::makeString("true")}, ScriptValue::Type::Void, ""},
      {"two arguments",
       {ScriptValue::makeBool(true), ScriptValue::makeBool(true)},
       ScriptValue::Type::Void,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptValue result;
    // invoke answers true for each of these forms; any form other than () or (bGlobal) gives a
    // void result with an empty string field.
    ASSERT_TRUE(methods.invoke("getKeys", c.args, result));
    EXPECT_EQ(result.type, c.type);
    EXPECT_EQ(result.stringValue, c.keys);
  }
}

}  // namespace
}  // namespace ofc::test
