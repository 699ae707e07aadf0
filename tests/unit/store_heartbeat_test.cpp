// The stamp heartbeat: its first write at once, a refresh each cycle, a retried insert, a domain's
// end when its first probe fails, every open page's domain kept, no pause for its own process,
// and its prompt stop with the last page. Cycles are stepped by asking for them, never by waiting
// out its pause.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "flavour_param.h"
#include "script/control_methods.h"
#include "script/npapi_methods.h"
#include "store/stamp_heartbeat.h"
#include "test_support.h"

namespace ofc::test {
namespace {

class StampHeartbeatTest : public ::testing::Test {
 protected:
  StampHeartbeatTest() : p_(Flavour::activeX()) {}

  std::vector<std::string> stamps() {
    return p_.column("select domain || ' ' || timestamp from domain_stamp order by rowid");
  }
  // Runs the heartbeat's next cycle now and waits for it.
  void nextCycle(StampHeartbeat& heartbeat) { heartbeat.runCycleNow(); }
  void exec(const std::string& sql) { ASSERT_EQ(p_.inspect().exec(sql), 0) << sql; }

  TestProcess p_;
};

TEST_F(StampHeartbeatTest, WritesAtOnceThenRefreshesTheOneRowEachCycle) {
  ControlMethods control(p_.process());
  control.setDoMain(u"a.com");
  control.onWindowCreated();
  StampHeartbeat* heartbeat = control.heartbeat();
  ASSERT_NE(heartbeat, nullptr);
  heartbeat->runCycleNow();
  EXPECT_EQ(stamps(), std::vector<std::string>{"a.com 2017-07-28 11:14:56"});

  p_.clock().advance(StampHeartbeat::kPeriodMs / 1000);
  nextCycle(*heartbeat);
  p_.clock().advance(StampHeartbeat::kPeriodMs / 1000);
  nextCycle(*heartbeat);
  EXPECT_EQ(stamps(), std::vector<std::string>{"a.com 2017-07-28 11:20:56"});
}

TEST_F(StampHeartbeatTest, FindsAnExistingStampAndRefreshesIt) {
  exec("insert into domain_stamp(domain,timestamp) values('a.com','2017-07-28 11:12:00')");
  ControlMethods control(p_.process());
  control.RunPlugin(u"a.com");
  ASSERT_NE(control.heartbeat(), nullptr);
  control.heartbeat()->runCycleNow();
  EXPECT_EQ(stamps(), std::vector<std::string>{"a.com 2017-07-28 11:14:56"});
}

TEST_F(StampHeartbeatTest, AFailedInsertIsTriedAgainNextCycle) {
  exec(
      "create trigger refuse before insert on domain_stamp begin select raise(abort, 'refused'); "
      "end");
  ControlMethods control(p_.process());
  control.RunPlugin(u"a.com");
  StampHeartbeat& heartbeat = *control.heartbeat();
  heartbeat.waitForCycleAfter(0);
  EXPECT_EQ(stamps(), std::vector<std::string>{});
  EXPECT_EQ(p_.process().lastError().peekUtf8(), "refused");

  exec("drop trigger refuse");
  p_.clock().advance(180);
  nextCycle(heartbeat);
  EXPECT_EQ(stamps(), std::vector<std::string>{"a.com 2017-07-28 11:17:56"});
}

TEST_F(StampHeartbeatTest, ADomainWhoseFirstProbeFailsIsNoLongerStamped) {
  TestProcess bare(Flavour::activeX(), false);
  { Connection create = bare.inspect(); }  // an empty file: no tables
  ControlMethods control(bare.process());
  control.RunPlugin(u"a.com");
  ASSERT_NE(control.heartbeat(), nullptr);
  control.heartbeat()->runCycleNow();
  EXPECT_EQ(bare.process().lastError().readWide(true), u"数据库锁定lock");
  { Connection create = bare.inspect(); }
  ASSERT_EQ(bare.inspect().exec("create table domain_stamp(domain text, timestamp text)"), 0);
  control.heartbeat()->runCycleNow();
  EXPECT_EQ(bare.column("select count(*) from domain_stamp"), std::vector<std::string>{"0"});
  EXPECT_EQ(bare.process().lastError().peekUtf8(), "");
}

TEST_F(StampHeartbeatTest, EveryObjectWithADomainKeepsItsStampInBothFlavours) {
  ControlMethods noDomain(p_.process());
  noDomain.onWindowCreated();
  EXPECT_EQ(noDomain.heartbeat(), nullptr);
  noDomain.RunPlugin(u"");
  EXPECT_EQ(noDomain.heartbeat(), nullptr);

  TestProcess npapi(Flavour::npapi());
  {
    NpapiMethods none(npapi.process(), "");
    EXPECT_EQ(npapi.cacheStore().heartbeat(), nullptr);
    NpapiMethods object(npapi.process(), "a.com");
    ASSERT_NE(npapi.cacheStore().heartbeat(), nullptr);
    npapi.cacheStore().heartbeat()->runCycleNow();
    EXPECT_EQ(npapi.column("select domain || ' ' || timestamp from domain_stamp"),
              std::vector<std::string>{"a.com 2017-07-28 11:14:56"});
    // A DoMain write moves the keeping to the new domain.
    ASSERT_EQ(object.setDoMain("b.com"), PropertyWrite::Taken);
    npapi.clock().advance(60);
    npapi.cacheStore().heartbeat()->runCycleNow();
    EXPECT_EQ(npapi.column("select domain || ' ' || timestamp from domain_stamp order by domain"),
              (std::vector<std::string>{"a.com 2017-07-28 11:14:56", "b.com 2017-07-28 11:15:56"}));
  }
  EXPECT_EQ(npapi.cacheStore().heartbeat(), nullptr);
}

// Two controls of other domains in one process: one heartbeat keeps both stamps, each closing
// control lets go of its own, and the last one stops the heartbeat.
TEST_F(StampHeartbeatTest, KeepsTheStampOfEveryOpenPageOfTheProcess) {
  auto a = std::make_unique<ControlMethods>(p_.process());
  a->RunPlugin(u"a.com");
  auto b = std::make_unique<ControlMethods>(p_.process());
  b->RunPlugin(u"b.com");
  ASSERT_EQ(a->heartbeat(), b->heartbeat());
  p_.clock().advance(180);
  nextCycle(*a->heartbeat());
  EXPECT_EQ(stamps(),
            (std::vector<std::string>{"a.com 2017-07-28 11:17:56", "b.com 2017-07-28 11:17:56"}));
  a.reset();
  p_.clock().advance(180);
  nextCycle(*b->heartbeat());
  EXPECT_EQ(stamps(),
            (std::vector<std::string>{"a.com 2017-07-28 11:17:56", "b.com 2017-07-28 11:20:56"}));
  b.reset();
  EXPECT_EQ(p_.cacheStore().heartbeat(), nullptr);
}

// The heartbeat's first stamp and the page's first calls meet inside the process: they take
// turns, so no call pauses and nothing is written to standard error.
TEST_F(StampHeartbeatTest, APageNeverPausesForItsOwnHeartbeat) {
  for (const Flavour& flavour : {Flavour::activeX(), Flavour::npapi()}) {
    TestProcess p(flavour);
    for (int page = 0; page < 20; ++page) {
      const std::string domain = "site" + std::to_string(page) + ".com";
      if (flavour.isActiveX()) {
        ControlMethods control(p.process());
        control.RunPlugin(utf8ToUtf16(domain));
        for (int i = 0; i < 5; ++i) {
          ASSERT_EQ(control.setItem(u"k" + std::u16string(1, static_cast<char16_t>(u'0' + i)), u"v",
                                    false),
                    1);
          ASSERT_EQ(control.getItem(u"k0", false), u"v");
        }
        ASSERT_NE(control.heartbeat(), nullptr);
        control.heartbeat()->runCycleNow();
        EXPECT_EQ(control.heartbeat()->pausesTaken(), 0u);
      } else {
        NpapiMethods object(p.process(), domain);
        ScriptValue result;
        for (int i = 0; i < 5; ++i) {
          ASSERT_TRUE(object.invoke(
              "setItem", {ScriptValue::makeString("k"), ScriptValue::makeString("v")}, result));
          ASSERT_TRUE(result.boolValue);
        }
        ASSERT_NE(p.cacheStore().heartbeat(), nullptr);
        p.cacheStore().heartbeat()->runCycleNow();
        EXPECT_EQ(p.cacheStore().heartbeat()->pausesTaken(), 0u);
      }
    }
    EXPECT_EQ(p.clock().sleepCount(), 0u);
    EXPECT_EQ(p.errors().take(), "");
    EXPECT_EQ(p.column("select count(*) from domain_stamp"), std::vector<std::string>{"20"});
  }
}

// Another process holds the write lock while the heartbeat waits to refresh: closing the last
// control abandons that wait instead of sitting it out (which would end in "database is locked").
TEST_F(StampHeartbeatTest, ClosingTheLastControlAbandonsAHeartbeatWaitingForALock) {
  auto control = std::make_unique<ControlMethods>(p_.process());
  control->RunPlugin(u"a.com");
  StampHeartbeat& heartbeat = *control->heartbeat();
  nextCycle(heartbeat);
  p_.process().lastError().readWide(true);
  Connection holder = p_.inspect();
  ASSERT_EQ(holder.exec("begin exclusive"), 0);
  heartbeat.runNextCycleNow();
  while (heartbeat.pausesTaken() == 0) std::this_thread::yield();
  control.reset();
  EXPECT_EQ(p_.cacheStore().heartbeat(), nullptr);
  EXPECT_EQ(p_.process().lastError().peekUtf8(), "");
  ASSERT_EQ(holder.exec("commit"), 0);
}

// Script calls on the page thread while the heartbeat writes on its own: both share the current
// domain and the last-error text (run under ThreadSanitizer to see races).
TEST_F(StampHeartbeatTest, RunsBesideScriptCallsAndStopsWithItsControl) {
  TestProcess p(Flavour::activeX(), true, true);
  auto control = std::make_unique<ControlMethods>(p.process());
  control->setDoMain(u"a.com");
  control->onWindowCreated();
  StampHeartbeat& heartbeat = *control->heartbeat();
  heartbeat.waitForCycleAfter(0);
  for (int i = 0; i < 20; ++i) {
    heartbeat.runNextCycleNow();
    EXPECT_EQ(
        control->setItem(u"k" + std::u16string(1, static_cast<char16_t>(u'a' + i)), u"v", false),
        1);
    control->getPluginLastErr(true);
    ControlMethods other(p.process());  // another page of the process comes and goes
    other.RunPlugin(u"b.com");
  }
  control.reset();  // joins the heartbeat's thread, which is pausing or mid-cycle
  EXPECT_EQ(p.column("select count(*) from offline_cache where domain='a.com'"),
            std::vector<std::string>{"20"});
  EXPECT_EQ(p.column("select count(*) from domain_stamp where domain='a.com'"),
            std::vector<std::string>{"1"});
}

}  // namespace
}  // namespace ofc::test
