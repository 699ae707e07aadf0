// The stamp heartbeat of the control: its first write at once, a refresh each cycle, a retried
// insert, its end when the first probe fails, and its stop with the control. Cycles are stepped
// by waking the heartbeat, never by waiting out its pause.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flavour_param.h"
#include "script/control_methods.h"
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
  void nextCycle(StampHeartbeat& heartbeat) {
    const unsigned seen = heartbeat.cyclesCompleted();
    heartbeat.runNextCycleNow();
    ASSERT_EQ(heartbeat.waitForCycleAfter(seen), seen + 1);
  }
  void exec(const std::string& sql) { ASSERT_EQ(p_.inspect().exec(sql), 0) << sql; }

  TestProcess p_;
};

TEST_F(StampHeartbeatTest, WritesAtOnceThenRefreshesTheOneRowEachCycle) {
  ControlMethods control(p_.process());
  control.setDoMain(u"a.com");
  control.onWindowCreated();
  StampHeartbeat* heartbeat = control.heartbeat();
  ASSERT_NE(heartbeat, nullptr);
  ASSERT_EQ(heartbeat->waitForCycleAfter(0), 1u);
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
  control.heartbeat()->waitForCycleAfter(0);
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

TEST_F(StampHeartbeatTest, EndsWhenItsFirstProbeFails) {
  TestProcess bare(Flavour::activeX(), false);
  { Connection create = bare.inspect(); }  // an empty file: no tables
  ControlMethods control(bare.process());
  control.RunPlugin(u"a.com");
  ASSERT_NE(control.heartbeat(), nullptr);
  EXPECT_EQ(control.heartbeat()->waitForCycleAfter(0), 0u);
  EXPECT_EQ(bare.process().lastError().peekUtf8(), "数据库锁定lock");
}

TEST_F(StampHeartbeatTest, OnlyAControlWithADomainKeepsAStamp) {
  ControlMethods noDomain(p_.process());
  noDomain.onWindowCreated();
  EXPECT_EQ(noDomain.heartbeat(), nullptr);
  noDomain.RunPlugin(u"");
  EXPECT_EQ(noDomain.heartbeat(), nullptr);

  TestProcess npapi(Flavour::npapi());
  EXPECT_EQ(npapi.store().activateStore("a.com", Activation::ScriptableObject), nullptr);
  npapi.store().releaseSharedConnection();
  EXPECT_EQ(npapi.column("select count(*) from domain_stamp"), std::vector<std::string>{"0"});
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
    p.store().setCurrentDomain("a.com");  // as another control's activation would
  }
  control.reset();  // joins the heartbeat's thread, which is pausing or mid-cycle
  EXPECT_EQ(p.column("select count(*) from offline_cache where domain='a.com'"),
            std::vector<std::string>{"20"});
  EXPECT_EQ(p.column("select count(*) from domain_stamp"), std::vector<std::string>{"1"});
}

}  // namespace
}  // namespace ofc::test
