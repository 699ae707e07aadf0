// The method set as the ActiveX control offers it: the update gate, key limits, result values,
// the last-error text, RunPlugin and window creation.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "desktop/update_state.h"
#include "flavour_param.h"
#include "script/control_methods.h"
#include "test_support.h"

namespace ofc::test {
namespace {

std::string utf8(const std::u16string& text) {
  return utf16ToUtf8(text);
}

// A control of a domain has the process's heartbeat keep its stamp fresh, which writes at once.
// Tests wait for that first write so that their own statements never meet its lock.
void waitForStamp(ControlMethods& control) {
  if (StampHeartbeat* heartbeat = control.heartbeat()) heartbeat->runCycleNow();
}

class ScriptControlTest : public ::testing::Test {
 protected:
  // The domain is set before onWindowCreated because window creation is when a control takes its
  // DoMain as the page's current domain; a control created without one ends up with an empty
  // domain.
  ScriptControlTest() {
    control_.setDoMain(u"a.com");
    control_.onWindowCreated();
    waitForStamp(control_);
  }

  void setUpdateState(int state) { ASSERT_TRUE(writeUpdateState(ini(), p_.storeFolder(), state)); }
  int updateState() { return readUpdateState(ini(), p_.storeFolder()); }
  IniFiles& ini() { return *p_.process().platform().ini; }
  std::string errorText() { return utf8(control_.getPluginLastErr(false)); }
  std::vector<std::string> keys() {
    return p_.column(
        "select key || '@' || domain || '/' || issession from offline_cache order by 1");
  }

  // p_ must stay declared before control_, since members are built in declaration order and
  // control_ is built from p_.process().
  TestProcess p_{Flavour::activeX()};
  ControlMethods control_{p_.process()};
};

// Update states 1, 3 and 5 stop every gated method before it touches the store, each with its
// notice; removeLocalItem is never gated. getPluginAvailable counts only 0, 2 and 4.
TEST(ScriptControlGateTest, UpdateStateDecidesWhichCallsRun) {
  struct Call {
    const char* name;
    std::function<std::string(ControlMethods&)> run;
    std::string passed;
    std::string blocked;
  };
  // passed is what each call returns when the state lets it run, blocked what it returns when
  // stopped; getItem yields "sv" only because s was stored before the state was written.
  const std::vector<Call> gated = {
      {"setItem", [](ControlMethods& c) { return std::to_string(c.setItem(u"n1", u"v", false)); },
       "1", "0"},
      {"setLocalItem",
       [](ControlMethods& c) { return std::to_string(c.setLocalItem(u"n2", u"v", false, 0)); }, "1",
       "0"},
      {"getItem", [](ControlMethods& c) { return utf8(c.getItem(u"s", false)); }, "sv", ""},
      {"containsKey", [](ControlMethods& c) { return std::to_string(c.containsKey(u"s", false)); },
       "-1", "0"},
      {"getLocalItem", [](ControlMethods& c) { return utf8(c.getLocalItem(u"l", false)); }, "lv",
       ""},
      {"containsLocalKey",
       [](ControlMethods& c) { return std::to_string(c.containsLocalKey(u"l", false)); }, "-1",
       "0"},
      {"removeItem", [](ControlMethods& c) { return std::to_string(c.removeItem(u"s", false)); },
       "-1", "0"},
      {"clear", [](ControlMethods& c) { return std::to_string(c.clear(true)); }, "-1", "0"},
      {"clearLocal", [](ControlMethods& c) { return std::to_string(c.clearLocal(true)); }, "-1",
       "0"},
  };
  // Indexed by state 0 to 7; a null entry means the state blocks nothing, and a text is what
  // getPluginLastErr must report after every gated call.
  const char* const notices[] = {nullptr, "控件发现新版本，需要更新", nullptr, "控件更新中，请稍后",
                                 nullptr, "更新被拒绝，无法正常使用", nullptr, nullptr};
  // States 6 and 7 block nothing yet still report the plugin unavailable.
  const bool available[] = {true, false, true, false, true, false, false, false};

  for (int state = 0; state <= 7; ++state) {
    SCOPED_TRACE("update state " + std::to_string(state));
    // A fresh process per state keeps rows and the written state from leaking into the next round.
    TestProcess p(Flavour::activeX());
    ControlMethods control(p.process());
    control.setDoMain(u"a.com");
    control.onWindowCreated();
    waitForStamp(control);
    // Items go in before the state is written, while every call still runs; setItem reports
    // success as 1, while the boolean methods give -1, which is kAutomationTrue.
    ASSERT_EQ(control.setItem(u"s", u"sv", false), 1);
    ASSERT_EQ(control.setLocalItem(u"l", u"lv", false, 0), 1);
    IniFiles& ini = *p.process().platform().ini;
    ASSERT_TRUE(writeUpdateState(ini, p.storeFolder(), state));
    const char* notice = notices[state];

    for (const Call& call : gated) {
      SCOPED_TRACE(call.name);
      // Reading with true empties the text, so the check after the call sees only what that call
      // set.
      control.getPluginLastErr(true);
      EXPECT_EQ(call.run(control), notice ? call.blocked : call.passed);
      EXPECT_EQ(utf8(control.getPluginLastErr(false)), notice ? notice : "");
    }
    const std::vector<std::string> rows = p.column("select key from offline_cache order by key");
    // When blocked, n1 and n2 were never written and nothing was removed. When running, removeItem
    // takes s, while clear(true) and clearLocal(true) leave n1 and n2, which were written with
    // bGlobal false.
    const std::vector<std::string> expected =
        notice ? std::vector<std::string>{"l", "s"} : std::vector<std::string>{"l", "n1", "n2"};
    EXPECT_EQ(rows, expected);

    // removeLocalItem runs whatever the state.
    EXPECT_EQ(control.removeLocalItem(u"l", false), kAutomationTrue);
    EXPECT_EQ(p.column("select count(*) from offline_cache where key = 'l'"),
              std::vector<std::string>{"0"});

    control.getPluginLastErr(true);
    EXPECT_EQ(control.getPluginAvailable(), available[state] ? kAutomationTrue : kAutomationFalse);
    EXPECT_EQ(utf8(control.getPluginLastErr(false)), "") << "the availability report sets no text";
  }
}

TEST_F(ScriptControlTest, KeysOver80UnitsOrAnsiBytesAreRefusedWithoutAText) {
  // Code page 936 makes each 键 two ANSI bytes, so the limit of 80 can be passed in bytes before it
  // is passed in UTF-16 units.
  ASSERT_TRUE(setSystemCodePage(936));
  struct Case {
    const char* name;
    std::u16string key;
    bool accepted;
  };
  // Both counts are checked: 40 Chinese are 40 units but 80 bytes and pass, while 79 ASCII plus
  // one Chinese are 80 units but 81 bytes and fail.
  const std::vector<Case> cases = {
      {"80 ASCII", std::u16string(80, u'k'), true},
      {"81 ASCII", std::u16string(81, u'k'), false},
      {"40 Chinese, 80 ANSI bytes", std::u16string(40, u'键'), true},
      {"41 Chinese, 82 ANSI bytes", std::u16string(41, u'键'), false},
      {"79 ASCII and 1 Chinese, 81 ANSI bytes", std::u16string(79, u'k') + u"键", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    control_.alertMsg();  // a text the refusal must leave alone
    EXPECT_EQ(control_.setItem(c.key, u"v", false), c.accepted ? 1 : 0);
    EXPECT_EQ(control_.setLocalItem(c.key, u"v", true, 0), c.accepted ? 1 : 0);
    EXPECT_EQ(errorText(), "控件更新检测中，请稍候");
    const std::string stored =
        p_.column("select count(*) from offline_cache where key = '" + utf8(c.key) + "'").at(0);
    // "2" counts the session row from setItem and the local row from setLocalItem under the same
    // key.
    EXPECT_EQ(stored, c.accepted ? "2" : "0");
  }
}

TEST_F(ScriptControlTest, ResultsAndTheLastErrorText) {
  EXPECT_EQ(control_.setItem(u"k", u"v", false), 1);
  EXPECT_EQ(control_.containsKey(u"k", false), kAutomationTrue);
  EXPECT_EQ(errorText(), "");

  EXPECT_EQ(control_.containsKey(u"missing", false), kAutomationFalse);
  EXPECT_EQ(errorText(), "查询表项不存在。");
  // A successful call leaves the text in place.
  EXPECT_EQ(control_.setItem(u"k2", u"v", false), 1);
  // Removing a key that was never stored still reports kAutomationTrue and leaves the earlier text
  // alone.
  EXPECT_EQ(control_.removeItem(u"never-stored", false), kAutomationTrue);
  EXPECT_EQ(control_.removeItem(u"k", false), kAutomationTrue);
  // clear(false) takes the remaining session row k2 under a.com, which is why keys() comes back
  // empty.
  EXPECT_EQ(control_.clear(false), kAutomationTrue);
  EXPECT_EQ(control_.clearLocal(false), kAutomationTrue);
  EXPECT_EQ(errorText(), "查询表项不存在。");
  EXPECT_TRUE(keys().empty());

  // Reading with bNeedDel empties it; reading without leaves it.
  EXPECT_EQ(utf8(control_.getPluginLastErr(false)), "查询表项不存在。");
  EXPECT_EQ(utf8(control_.getPluginLastErr(true)), "查询表项不存在。");
  EXPECT_EQ(utf8(control_.getPluginLastErr(true)), "");

  EXPECT_EQ(control_.GetActiveVersion(), u"101");
}

TEST_F(ScriptControlTest, AlertMsgOnlySetsItsText) {
  setUpdateState(3);
  control_.alertMsg();
  EXPECT_EQ(errorText(), "控件更新检测中，请稍候");
  EXPECT_EQ(updateState(), 3);
}

TEST_F(ScriptControlTest, LocalItemsExpireAtTheirTimeoutsSecond) {
  // The timeout of 60 counts seconds on the test clock: at 59 seconds the item still reads, and at
  // 60 it is gone.
  ASSERT_EQ(control_.setLocalItem(u"k", u"v", false, 60), 1);
  ASSERT_EQ(control_.setItem(u"session-only", u"v", false), 1);
  p_.clock().advance(59);
  EXPECT_EQ(control_.getLocalItem(u"k", false), u"v");
  EXPECT_EQ(control_.containsLocalKey(u"k", false), kAutomationTrue);

  p_.clock().advance(1);
  EXPECT_EQ(control_.getLocalItem(u"k", false), u"");
  // An expired item reports its own timeout text, distinct from the not-found text of a key never
  // stored.
  EXPECT_EQ(utf8(control_.getPluginLastErr(true)), "操作超时……");
  EXPECT_EQ(control_.containsLocalKey(u"k", false), kAutomationFalse);
  EXPECT_EQ(utf8(control_.getPluginLastErr(true)), "操作超时……");

  EXPECT_EQ(control_.getLocalItem(u"missing", false), u"");
  EXPECT_EQ(utf8(control_.getPluginLastErr(true)), "查询表项不存在。");
  // A session item is not visible to the local methods, so it reports not found rather than
  // expired.
  EXPECT_EQ(control_.containsLocalKey(u"session-only", false), kAutomationFalse);
  EXPECT_EQ(utf8(control_.getPluginLastErr(true)), "查询表项不存在。");
}

// Values go into the file in the ANSI code page and come back as the same UTF-16 text, also when
// a piece boundary falls inside a double-byte character.
TEST_F(ScriptControlTest, TextRoundTripsThroughTheAnsiCodePage) {
  ASSERT_TRUE(setSystemCodePage(936));
  // 1 + 4096 × 2 = 8193 bytes in 936, which splits into pieces of 4096, 4096 and 1 byte, the
  // lengths checked below.
  const std::u16string longValue = u"a" + std::u16string(4096, u'汉');  // 8193 ANSI bytes
  // The apostrophe in the value checks that a quote is stored and read back intact.
  ASSERT_EQ(control_.setItem(u"键", u"值'", true), 1);
  ASSERT_EQ(control_.setLocalItem(u"长", longValue, false, 0), 1);

  EXPECT_EQ(control_.getItem(u"键", true), u"值'");
  EXPECT_EQ(control_.getLocalItem(u"长", false), longValue);
  EXPECT_EQ(p_.column("select key from offline_cache order by id"),
            (std::vector<std::string>{"键", "长"}));
  // Only the long local value has pieces; the short session value stays in its own row and adds
  // none.
  EXPECT_EQ(p_.column("select length(cast(value as blob)) from offline_cache_ext order by rowid"),
            (std::vector<std::string>{"4096", "4096", "1"}));
  EXPECT_EQ(control_.containsKey(u"键", true), kAutomationTrue);
  EXPECT_EQ(control_.removeItem(u"键", true), kAutomationTrue);
  EXPECT_EQ(control_.removeLocalItem(u"长", false), kAutomationTrue);
  EXPECT_TRUE(keys().empty());
}

TEST_F(ScriptControlTest, WindowCreationResetsTheStateAndTakesANonEmptyDoMain) {
  // State 5 blocks calls; the second control's window creation must reset it to 0.
  setUpdateState(5);
  ControlMethods second(p_.process());
  second.setDoMain(u"b.com");
  second.onWindowCreated();
  waitForStamp(second);
  EXPECT_EQ(updateState(), 0);
  EXPECT_EQ(second.page().currentDomain(), "b.com");
  // Each control writes under its own domain, whichever activated last.
  EXPECT_EQ(control_.setItem(u"k", u"v", false), 1);
  EXPECT_EQ(second.setItem(u"k", u"v", false), 1);
  EXPECT_EQ(keys(), (std::vector<std::string>{"k@a.com/1", "k@b.com/1"}));

  // An empty DoMain resets the state too, and takes no domain.
  setUpdateState(3);
  ControlMethods third(p_.process());
  third.onWindowCreated();
  EXPECT_EQ(updateState(), 0);
  EXPECT_EQ(third.page().currentDomain(), "");
  EXPECT_EQ(second.page().currentDomain(), "b.com");
}

TEST_F(ScriptControlTest, FirstRunPluginWinsAndDoesNotResetTheState) {
  // State 4 lets calls run; RunPlugin, unlike window creation, must leave it at 4.
  setUpdateState(4);
  ControlMethods control(p_.process());
  EXPECT_EQ(control.RunPlugin(u"x.com"), kAutomationTrue);
  waitForStamp(control);
  // A second RunPlugin still reports kAutomationTrue but changes neither DoMain nor the current
  // domain.
  EXPECT_EQ(control.RunPlugin(u"y.com"), kAutomationTrue);
  EXPECT_EQ(control.DoMain(), u"x.com");
  EXPECT_EQ(control.page().currentDomain(), "x.com");
  EXPECT_EQ(updateState(), 4);
  EXPECT_EQ(control.setItem(u"k", u"v", false), 1);
  EXPECT_EQ(keys(), std::vector<std::string>{"k@x.com/1"});

  // The first RunPlugin of another control takes its domain even when it is empty.
  ControlMethods other(p_.process());
  EXPECT_EQ(other.RunPlugin(u""), kAutomationTrue);
  EXPECT_EQ(other.page().currentDomain(), "");
  EXPECT_EQ(control.page().currentDomain(), "x.com");
}

}  // namespace
}  // namespace ofc::test
