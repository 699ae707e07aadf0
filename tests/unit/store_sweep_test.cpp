// The start-up sweep: stale or missing domain stamps end a domain's session, expired local items
// go with it, live ones stay; the last stamp gone sweeps the no-domain items too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "flavour_param.h"
#include "platform/local_time.h"
#include "store/sweep.h"
#include "test_support.h"

namespace ofc::test {
namespace {

constexpr const char* kDomain = "a.com";

TEST(MinutesApartTest, CountsWholeMinutesUnderAnHourAnd88Beyond) {
  struct Case {
    LocalTime a;
    LocalTime b;
    int minutes;
  };
  const LocalTime base{2017, 7, 28, 11, 14, 56};
  const Case cases[] = {
      {base, base, 0},
      {base, addSeconds(base, 6 * 60 + 59), 6},
      {base, addSeconds(base, 7 * 60), 7},
      {addSeconds(base, 7 * 60), base, 7},
      {base, addSeconds(base, 59 * 60 + 59), 59},
      {base, addSeconds(base, 60 * 60), 88},
      {base, addSeconds(base, 2 * 60 * 60), 88},
      {LocalTime{2016, 12, 31, 23, 58, 0}, LocalTime{2017, 1, 1, 0, 3, 30}, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(minutesApart(c.a, c.b), c.minutes) << formatStamp(c.a) << " / " << formatStamp(c.b);
  }
}

// Writes rows the way the store does, straight into the file.
class Seeder {
 public:
  explicit Seeder(TestProcess& p) : connection_(p.inspect()) {}

  void item(const std::string& key, const std::string& domain, int issession,
            const std::string& timeout, int pieces = 0) {
    exec("insert into offline_cache(value,key,domain,timeout,hasext,issession) values('" +
         std::string(pieces ? "" : "v") + "','" + key + "','" + domain + "','" + timeout + "'," +
         std::to_string(pieces ? 1 : 0) + "," + std::to_string(issession) + ")");
    const std::string id = std::to_string(connection_.lastInsertRowId());
    for (int i = 0; i < pieces; ++i) {
      exec("insert into offline_cache_ext(parentid,value) values(" + id + ",'piece')");
    }
  }
  void stamp(const std::string& domain, const std::string& timestamp) {
    exec("insert into domain_stamp(domain,timestamp) values('" + domain + "','" + timestamp + "')");
  }

 private:
  void exec(const std::string& sql) {
    if (connection_.exec(sql) != 0) ADD_FAILURE() << connection_.errorMessage() << ": " << sql;
  }
  Connection connection_;
};

class StoreSweepTest : public ::testing::TestWithParam<Flavour> {
 protected:
  StoreSweepTest() : p_(GetParam()) {}

  std::string now() const { return formatStamp(testStartTime()); }
  std::string secondsFromNow(int64_t seconds) const {
    return formatStamp(addSeconds(testStartTime(), seconds));
  }
  std::vector<std::string> keys(const std::string& domain) {
    return p_.column("select key from offline_cache where domain='" + domain + "' order by key");
  }
  std::vector<std::string> stamps() {
    return p_.column("select domain || ' ' || timestamp from domain_stamp order by domain");
  }
  std::string orphanPieces() {
    return p_
        .column(
            "select count(*) from offline_cache_ext where parentid not in (select id from "
            "offline_cache)")
        .at(0);
  }

  TestProcess p_;
};

INSTANTIATE_TEST_SUITE_P(Flavours, StoreSweepTest,
                         ::testing::Values(Flavour::activeX(), Flavour::npapi()), flavourName);

TEST_P(StoreSweepTest, StampAgeDecidesWhetherTheSessionEnded) {
  struct Case {
    const char* what;
    std::string stamp;  // empty: no stamp row
    bool sessionKept;
  };
  const Case cases[] = {
      {"6:59 old", secondsFromNow(-(6 * 60 + 59)), true},
      {"7:00 old", secondsFromNow(-7 * 60), false},
      {"2 hours old", secondsFromNow(-2 * 60 * 60), false},
      {"in the future", secondsFromNow(60 * 60), true},
      {"written this second", now(), true},
      {"missing", "", false},
      {"not a date, sorting after now", "yesterday", false},
      {"not a date, sorting before now", "1/2/2017 10:00", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestProcess p(GetParam());
    {
      Seeder seed(p);
      seed.item("s", kDomain, 1, now());
      if (!c.stamp.empty()) seed.stamp(kDomain, c.stamp);
      seed.stamp("other.com", now());
    }
    activate(p, kDomain);
    const std::vector<std::string> expected =
        c.sessionKept ? std::vector<std::string>{"s"} : std::vector<std::string>{};
    EXPECT_EQ(p.column("select key from offline_cache"), expected);
  }
}

TEST_P(StoreSweepTest, StaleDomainLosesSessionAndExpiredItemsWithTheirPieces) {
  {
    Seeder seed(p_);
    seed.item("session", kDomain, 1, secondsFromNow(-3600));
    seed.item("session-long", kDomain, 1, secondsFromNow(-3600), 3);
    seed.item("expired", kDomain, 0, secondsFromNow(-1));
    seed.item("expired-long", kDomain, 0, secondsFromNow(-1), 2);
    seed.item("live", kDomain, 0, secondsFromNow(3600));
    seed.item("elsewhere", "b.com", 1, now());
    seed.stamp(kDomain, secondsFromNow(-600));
    seed.stamp("b.com", now());
  }
  activate(p_, kDomain);

  EXPECT_EQ(keys(kDomain), std::vector<std::string>{"live"});
  EXPECT_EQ(keys("b.com"), std::vector<std::string>{"elsewhere"});
  EXPECT_EQ(orphanPieces(), "0");
  EXPECT_EQ(p_.column("select count(*) from offline_cache_ext").at(0), "0");
  // The ActiveX flavour removes the stale stamp and the NPAPI flavour keeps it while a live local
  // item holds the domain; either way the page's heartbeat then stamps it at once.
  EXPECT_EQ(stamps(), (std::vector<std::string>{"a.com " + now(), "b.com " + now()}));
  // Each expired item met is reported as every expiry check reports it.
  EXPECT_TRUE(reported(p_, "操作超时……", "温馨提示"));
}

TEST_P(StoreSweepTest, RemovingTheLastStampSweepsTheNoDomainItems) {
  {
    Seeder seed(p_);
    seed.item("s", kDomain, 1, now());
    seed.item("g-session", "", 1, now());
    seed.item("g-session-long", "", 1, now(), 2);
    seed.item("g-expired", "", 0, secondsFromNow(-1));
    seed.item("g-live", "", 0, secondsFromNow(60));
    seed.stamp(kDomain, secondsFromNow(-3600));
  }
  activate(p_, kDomain);

  EXPECT_EQ(keys(kDomain), std::vector<std::string>{});
  EXPECT_EQ(keys(""), std::vector<std::string>{"g-live"});
  EXPECT_EQ(orphanPieces(), "0");
  // The stamp went and the page's heartbeat wrote a new one at once.
  EXPECT_EQ(stamps(), std::vector<std::string>{std::string(kDomain) + " " + now()});
}

TEST_P(StoreSweepTest, NoDomainItemsStayWhileAnotherDomainIsStamped) {
  {
    Seeder seed(p_);
    seed.item("g-session", "", 1, now());
    seed.item("g-expired", "", 0, secondsFromNow(-1));
    seed.stamp("b.com", now());
  }
  activate(p_, kDomain);
  EXPECT_EQ(keys(""), (std::vector<std::string>{"g-expired", "g-session"}));
}

// Two processes activating the same stale domain at once both sweep it; the deletes are
// idempotent and nothing but the swept items goes.
TEST_P(StoreSweepTest, TwoProcessesSweepingTogetherAgree) {
  {
    Seeder seed(p_);
    for (int i = 0; i < 40; ++i) {
      seed.item("s" + std::to_string(i), kDomain, 1, now(), i % 3);
      seed.item("l" + std::to_string(i), kDomain, 0, secondsFromNow(i % 2 ? 60 : -60), i % 2);
    }
    seed.stamp(kDomain, secondsFromNow(-3600));
    seed.stamp("b.com", now());
  }
  // Two processes on the same file, whose lock retries really pause.
  TestProcess first(GetParam(), false, true);
  TestProcess second(GetParam(), false, true);
  const Activation how =
      GetParam().isNpapi() ? Activation::ScriptableObject : Activation::RunPlugin;
  for (TestProcess* process : {&first, &second}) {
    process->cacheStore().setStoreFolderOverride(p_.storeFolder());
  }
  std::thread other([&] { second.store().activate(kDomain, how); });
  first.store().activate(kDomain, how);
  other.join();
  // Their pages close: the heartbeats stop, so nothing writes while we look.
  first.openNewPage();
  second.openNewPage();

  std::vector<std::string> live;
  for (int i = 1; i < 40; i += 2) live.push_back("l" + std::to_string(i));
  std::sort(live.begin(), live.end());
  EXPECT_EQ(keys(kDomain), live);
  EXPECT_EQ(p_.column("select count(*) from offline_cache_ext").at(0), std::to_string(live.size()));
  EXPECT_EQ(orphanPieces(), "0");
  if (GetParam().isNpapi()) {
    first.cacheStore().releaseSharedConnection();
    second.cacheStore().releaseSharedConnection();
  }
}

}  // namespace
}  // namespace ofc::test
