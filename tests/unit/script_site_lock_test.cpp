// The site-lock in both flavours: a refused page gets the failure value of every member, the
// refusal text and nothing else (no store, no program, no identity, no box); an allowed page
// works as without the lock; bound domains stay within the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/update_state.h"
#include "platform/code_pages.h"
#include "script/control_members.h"
#include "script/npapi_members.h"
#include "script/npapi_methods.h"
#include "test_support.h"

namespace ofc::test {
namespace {

// Every refused page in this file sits on evil.net, so this one refusal text, which names that
// host, is compared byte for byte against the last-error text in each refused case.
constexpr char kRefused[] = "当前网页（evil.net）不在允许使用本插件的站点之列，插件拒绝服务。";

// Writes the allow entry of the [sitelock] section into ofcache.ini in the store folder, and
// writes bindDomain only when one is given. An ASSERT in a void helper only leaves the helper, so
// a failed write is reported while the calling test goes on.
void writeSiteLock(TestProcess& p, const std::string& allow, const std::string& bindDomain = "") {
  IniFiles& ini = *p.process().platform().ini;
  const std::string path = p.storeFolder() + "ofcache.ini";
  ASSERT_TRUE(ini.writeString("sitelock", "allow", allow, path));
  if (!bindDomain.empty()) {
    ASSERT_TRUE(ini.writeString("sitelock", "bindDomain", bindDomain, path));
  }
}

std::string lastErrorUtf8(TestProcess& p) {
  return p.process().lastError().peekUtf8();
}

// Builds one argument per parameter type, so any member can be called generically: the text "k",
// true or 0. A None parameter falls through to an empty monostate.
ControlValue argumentOf(ControlType type) {
  switch (type) {
    case ControlType::Text:
      return std::u16string(u"k");
    case ControlType::Boolean:
      return true;
    case ControlType::Integer:
      return int32_t{0};
    case ControlType::None:
      break;
  }
  return std::monostate();
}

// Whether the value is the failure value of a member answering that type: empty text, false or 0
// (both as the integer 0), nothing.
bool isFailureValueOf(const ControlValue& value, ControlType type) {
  // Boolean and Integer members share the last check, since both failure values arrive as the
  // integer 0.
  if (type == ControlType::Text) return value == ControlValue(std::u16string());
  if (type == ControlType::None) return std::holds_alternative<std::monostate>(value);
  return value == ControlValue(int32_t{0});
}

// An ActiveX process with one control. placeOn gives the control its page site and DoMain before
// anything activates it, so the verdict is taken against that site.
class ControlSiteLockTest : public ::testing::Test {
 protected:
  void placeOn(const PageSite& site) {
    control_.setPageSiteSource([site] { return site; });
    control_.setDoMain(u"a.com");
  }

  TestProcess p_{Flavour::activeX()};
  ControlMethods control_{p_.process()};
};

TEST_F(ControlSiteLockTest, ARefusedPageGetsTheFailureValueOfEveryMember) {
  writeSiteLock(p_, "*.example.com");
  // Update state 3 is written before window creation, so the check below shows that a refused
  // creation left it untouched.
  ASSERT_TRUE(writeUpdateState(*p_.process().platform().ini, p_.storeFolder(), 3));
  placeOn(PageSite::address("https://evil.net/x"));
  control_.onWindowCreated();
  // A refused page gets no heartbeat and the store keeps an empty folder, so the store was never
  // activated.
  EXPECT_EQ(control_.heartbeat(), nullptr);
  EXPECT_EQ(p_.store().storeFolder(), "") << "the store was activated";
  EXPECT_EQ(readUpdateState(*p_.process().platform().ini, p_.storeFolder()), 3)
      << "window creation reset the update state";

  // Walks every control member. Each one that does not serve a refused page is called with generic
  // arguments right after the last error is cleared, so the refusal text seen afterwards was set
  // by that very call.
  for (const ControlMember& member : controlMembers()) {
    const std::string name = member.name;
    // Only the DoMain property and the last-error text answer a refused page as ever.
    EXPECT_EQ(member.servesRefusedPage, member.property || name == "getPluginLastErr") << name;
    if (member.servesRefusedPage) continue;
    ControlArgs args;
    for (ControlType type : member.parameters) args.push_back(argumentOf(type));
    p_.process().lastError().set("");
    EXPECT_TRUE(isFailureValueOf(member.call(control_, args), member.result)) << name;
    EXPECT_EQ(lastErrorUtf8(p_), kRefused) << name;
  }
  // After every member has been tried, nothing has leaked: no launches, copy-data or NetBIOS
  // commands, no notices, no rows, and no current domain.
  EXPECT_EQ(utf16ToUtf8(control_.getPluginLastErr(true)), kRefused);
  EXPECT_EQ(p_.desktop().takeLaunches().size(), 0u);
  EXPECT_EQ(p_.desktop().takeCopyData().size(), 0u);
  EXPECT_EQ(p_.desktop().takeNetBiosCommands().size(), 0u);
  EXPECT_EQ(p_.notices().take().size(), 0u);
  EXPECT_EQ(p_.column("select count(*) from offline_cache"), std::vector<std::string>{"0"});
  EXPECT_EQ(control_.page().currentDomain(), "");
}

// Pages the list allows, and a host that offers no page, work as without the lock.
TEST_F(ControlSiteLockTest, AllowedPagesAndNoPageWorkAsBefore) {
  // An allowed host, a bad list with a host that offers no page, and two allow lists with no
  // entries. The empty list and the list of only separators leave the lock off, even for evil.net
  // or an unreadable page.
  struct Case {
    const char* allow;
    PageSite site;
  };
  const std::vector<Case> cases = {
      {"*.example.com", PageSite::address("https://app.example.com/")},
      {"*.example.com;bad entry", PageSite::none()},
      {"", PageSite::address("https://evil.net/")},
      {" ; ", PageSite::unreadable()},
  };
  for (const Case& c : cases) {
    TestProcess p(Flavour::activeX());
    writeSiteLock(p, c.allow);
    ControlMethods control(p.process());
    control.setPageSiteSource([site = c.site] { return site; });
    control.onWindowCreated();
    // Each case must store and read back an item, report the plug-in available with version "101",
    // and leave the last-error text empty.
    EXPECT_EQ(control.setItem(u"k", u"v", true), 1) << c.allow;
    EXPECT_EQ(utf16ToUtf8(control.getItem(u"k", true)), "v") << c.allow;
    EXPECT_EQ(control.getPluginAvailable(), kAutomationTrue) << c.allow;
    EXPECT_EQ(utf16ToUtf8(control.GetActiveVersion()), "101") << c.allow;
    EXPECT_EQ(lastErrorUtf8(p), "") << c.allow;
  }
}

// The verdict is taken when the control is first activated or called, not on every call.
TEST_F(ControlSiteLockTest, TheSettingsAreReadOnce) {
  writeSiteLock(p_, "*.example.com");
  placeOn(PageSite::address("https://evil.net/"));
  const ControlMember& setItem = *findControlMember("setItem");
  const ControlArgs args = {std::u16string(u"k"), std::u16string(u"v"), true};
  // The first call takes the verdict and is refused with 0. The rewrite to allow evil.net then
  // changes nothing: the second call is still refused with the same text.
  EXPECT_EQ(setItem.call(control_, args), ControlValue(int32_t{0}));
  writeSiteLock(p_, "evil.net");
  EXPECT_EQ(setItem.call(control_, args), ControlValue(int32_t{0}));
  EXPECT_EQ(lastErrorUtf8(p_), kRefused);
}

TEST_F(ControlSiteLockTest, BoundDomainsBecomeThePagesHost) {
  struct Case {
    const char* domain;
    const char* stored;
  };
  // With bindDomain on and the page at app.example.com, evil.net is neither that host nor a parent
  // of it, so it becomes the host. example.com is a parent and is kept. APP.example.com matches
  // whatever its case and is stored exactly as written.
  for (const Case& c : std::vector<Case>{{"evil.net", "app.example.com"},
                                         {"example.com", "example.com"},
                                         {"APP.example.com", "APP.example.com"}}) {
    TestProcess p(Flavour::activeX());
    writeSiteLock(p, "*.example.com", "1");
    ControlMethods control(p.process());
    control.setPageSiteSource([] { return PageSite::address("https://app.example.com/"); });
    control.setDoMain(utf8ToUtf16(c.domain));
    control.onWindowCreated();
    // The first stamp is written before the test reads the file through p.column.
    if (StampHeartbeat* heartbeat = control.heartbeat()) heartbeat->runCycleNow();
    EXPECT_EQ(utf16ToUtf8(control.DoMain()), c.stored);
    ASSERT_EQ(control.setItem(u"k", u"v", false), 1);
    EXPECT_EQ(p.column("select domain from offline_cache"), std::vector<std::string>{c.stored});
  }
  // RunPlugin's domain is bound too.
  writeSiteLock(p_, "*.example.com", "1");
  placeOn(PageSite::address("https://app.example.com/"));
  // RunPlugin asks for other.org, and the bound domain replaces it. The replacement shows in both
  // DoMain and the page's current domain.
  EXPECT_EQ(control_.RunPlugin(u"other.org"), kAutomationTrue);
  if (StampHeartbeat* heartbeat = control_.heartbeat()) heartbeat->runCycleNow();
  EXPECT_EQ(utf16ToUtf8(control_.DoMain()), "app.example.com");
  EXPECT_EQ(control_.page().currentDomain(), "app.example.com");
}

// Arguments each NPAPI member takes.
NpapiMethods::Args npapiArguments(const std::string& name) {
  // Two texts for setItem and the two-text members, four mixed values for setLocalItem, three
  // texts for openBookingForm, one boolean for clear and clearLocal, and one text for everything
  // else.
  const ScriptValue key = ScriptValue::makeString("k");
  if (name == "setItem" || name == "openWendmark" || name == "sendMsgToWendtalk") return {key, key};
  if (name == "setLocalItem")
    return {key, key, ScriptValue::makeBool(true), ScriptValue::makeInt(9)};
  if (name == "openBookingForm") return {key, key, key};
  if (name == "clear" || name == "clearLocal") return {ScriptValue::makeBool(true)};
  return {key};
}

TEST(NpapiSiteLockTest, ARefusedPageGetsFailureValuesWithoutBoxes) {
  TestProcess p(Flavour::npapi());
  writeSiteLock(p, "*.example.com");
  // The object activates in its constructor. The unconnected store and the empty folder show that
  // the refusal came before any store work.
  NpapiMethods object(p.process(), "a.com", [] { return PageSite::address("https://evil.net/"); });
  EXPECT_FALSE(p.cacheStore().connected());
  EXPECT_EQ(p.store().storeFolder(), "");

  for (const NpapiMember& member : npapiMembers()) {
    const std::string name = member.name;
    // Unlike the control, no NPAPI property serves a refused page; getPluginLastErr alone does.
    // Properties are skipped here and written through setProperty below.
    EXPECT_EQ(member.servesRefusedPage, name == "getPluginLastErr") << name;
    if (member.servesRefusedPage || member.kind == NpapiMemberKind::Property) continue;
    p.process().lastError().set("");
    ScriptValue result;
    const bool answered = object.invoke(name, npapiArguments(name), result);
    // alertMsg alone reports the call as unanswered, yet it still leaves the refusal text.
    EXPECT_EQ(answered, name != "alertMsg") << name;
    EXPECT_EQ(lastErrorUtf8(p), kRefused) << name;
    switch (member.result) {
      case NpapiResult::Boolean:
        EXPECT_TRUE(result.isBool() && !result.boolValue) << name;
        break;
      case NpapiResult::Text:
        EXPECT_TRUE(result.isString() && result.stringValue.empty()) << name;
        break;
      case NpapiResult::Integer:
        EXPECT_TRUE(result.type == ScriptValue::Type::Int32 && result.intValue == 0) << name;
        break;
      case NpapiResult::None:
        EXPECT_EQ(result.type, ScriptValue::Type::Void) << name;
        break;
    }
  }
  // Writes to DoMain and CallBackReady are ignored on a refused page rather than refused. They
  // change no domain and keep the refusal text.
  EXPECT_EQ(object.setProperty("DoMain", ScriptValue::makeString("x.org")), PropertyWrite::Ignored);
  EXPECT_EQ(object.page().currentDomain(), "");
  ScriptValue callback;
  callback.type = ScriptValue::Type::Object;
  EXPECT_EQ(object.setProperty("CallBackReady", callback), PropertyWrite::Ignored);
  EXPECT_EQ(lastErrorUtf8(p), kRefused);
  ScriptValue lastErr;
  ASSERT_TRUE(object.invoke("getPluginLastErr", {ScriptValue::makeBool(true)}, lastErr));
  EXPECT_EQ(lastErr.stringValue, kRefused);
  EXPECT_EQ(p.notices().take().size(), 0u);
  EXPECT_EQ(p.desktop().takeLaunches().size(), 0u);
  EXPECT_EQ(p.column("select count(*) from offline_cache"), std::vector<std::string>{"0"});
}

TEST(NpapiSiteLockTest, BoundDomainsFromParameterAndProperty) {
  TestProcess p(Flavour::npapi());
  // The domain parameter evil.net becomes the host at once. example.cn is a parent and is taken as
  // written. The single label "cn" counts as no parent, so the write is still Taken but falls back
  // to the host.
  writeSiteLock(p, "portal.example.cn", "1");
  NpapiMethods object(p.process(), "evil.net",
                      [] { return PageSite::address("http://portal.example.cn/"); });
  EXPECT_EQ(object.page().currentDomain(), "portal.example.cn");
  ASSERT_EQ(object.setProperty("DoMain", ScriptValue::makeString("example.cn")),
            PropertyWrite::Taken);
  EXPECT_EQ(object.page().currentDomain(), "example.cn");
  ASSERT_EQ(object.setProperty("DoMain", ScriptValue::makeString("cn")), PropertyWrite::Taken);
  EXPECT_EQ(object.page().currentDomain(), "portal.example.cn");
  ScriptValue stored;
  ASSERT_TRUE(object.invoke("setItem", {ScriptValue::makeString("k"), ScriptValue::makeString("v")},
                            stored));
  EXPECT_TRUE(stored.boolValue);
  EXPECT_EQ(p.column("select domain from offline_cache"),
            std::vector<std::string>{"portal.example.cn"});
}

}  // namespace
}  // namespace ofc::test
