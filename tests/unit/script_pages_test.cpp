// Many pages in one browser process, in both flavours: each plug-in object writes and reads under
// its own domain whichever page activated last, a bound page never reaches another site's items,
// and an open page's session items outlive the activation of another page of its site, in this
// process or another, until every page of the site has been closed for the stale period.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flavour_param.h"
#include "script/control_methods.h"
#include "script/npapi_methods.h"
#include "test_support.h"

namespace ofc::test {
namespace {

// One plug-in object on a page, as its binding creates it; the page's address is what the
// site-lock learns of it.
class Page {
 public:
  virtual ~Page() = default;
  virtual bool set(const std::string& key, const std::string& value) = 0;
  // Empty text for a missing item.
  virtual std::string get(const std::string& key) = 0;
};

class ControlPage : public Page {
 public:
  ControlPage(TestProcess& p, const std::string& domain, const std::string& address)
      : control_(p.process()) {
    if (!address.empty()) {
      control_.setPageSiteSource([address] { return PageSite::address(address); });
    }
    control_.setDoMain(utf8ToUtf16(domain));
    control_.onWindowCreated();
  }
  bool set(const std::string& key, const std::string& value) override {
    return control_.setItem(utf8ToUtf16(key), utf8ToUtf16(value), false) == kItemStored;
  }
  std::string get(const std::string& key) override {
    return utf16ToUtf8(control_.getItem(utf8ToUtf16(key), false));
  }

 private:
  ControlMethods control_;
};

class ObjectPage : public Page {
 public:
  ObjectPage(TestProcess& p, const std::string& domain, const std::string& address)
      : methods_(
            p.process(), domain,
            address.empty() ? PageSiteSource() : [address] { return PageSite::address(address); }) {
  }
  bool set(const std::string& key, const std::string& value) override {
    ScriptValue result;
    methods_.invoke("setItem", {ScriptValue::makeString(key), ScriptValue::makeString(value)},
                    result);
    return result.isBool() && result.boolValue;
  }
  std::string get(const std::string& key) override {
    ScriptValue result;
    methods_.invoke("getItem", {ScriptValue::makeString(key)}, result);
    return result.isString() ? result.stringValue : std::string();
  }

 private:
  NpapiMethods methods_;
};

class ScriptPagesTest : public ::testing::TestWithParam<Flavour> {
 protected:
  ScriptPagesTest() : p_(GetParam()) {}

  std::unique_ptr<Page> open(TestProcess& p, const std::string& domain,
                             const std::string& address = "") {
    std::unique_ptr<Page> page;
    if (GetParam().isNpapi()) {
      page = std::make_unique<ObjectPage>(p, domain, address);
    } else {
      page = std::make_unique<ControlPage>(p, domain, address);
    }
    // Its first stamp written, so that the test's own look at the file meets no lock.
    if (StampHeartbeat* heartbeat = p.cacheStore().heartbeat()) heartbeat->runCycleNow();
    return page;
  }
  std::vector<std::string> items(TestProcess& p) {
    return p.column("select key || '@' || domain || '=' || value from offline_cache order by id");
  }

  TestProcess p_;
};

INSTANTIATE_TEST_SUITE_P(Flavours, ScriptPagesTest,
                         ::testing::Values(Flavour::activeX(), Flavour::npapi()), flavourName);

TEST_P(ScriptPagesTest, EachObjectWritesAndReadsUnderItsOwnDomain) {
  std::vector<std::unique_ptr<Page>> pages;
  const std::vector<std::string> domains = {"a.example", "b.example", "c.example"};
  for (const std::string& domain : domains) pages.push_back(open(p_, domain));
  // Written in the order opposite to the activations: the last page activated takes no call.
  for (size_t i = domains.size(); i-- > 0;) {
    ASSERT_TRUE(pages[i]->set("k", "from " + domains[i]));
  }
  for (size_t i = 0; i < domains.size(); ++i) {
    EXPECT_EQ(pages[i]->get("k"), "from " + domains[i]) << domains[i];
  }
  EXPECT_EQ(items(p_),
            (std::vector<std::string>{"k@c.example=from c.example", "k@b.example=from b.example",
                                      "k@a.example=from a.example"}));
  // A page that closes takes nothing of the others with it.
  pages[1].reset();
  EXPECT_EQ(pages[0]->get("k"), "from a.example");
  EXPECT_EQ(pages[2]->get("k"), "from c.example");
}

// With bindDomain, each page's domain is its own host: a forum page of an allowed site reaches
// none of a bank page's items in the same process, whichever of them loaded first.
TEST_P(ScriptPagesTest, ABoundPageNeverReachesAnotherSitesItems) {
  for (const bool bankFirst : {true, false}) {
    SCOPED_TRACE(bankFirst ? "bank page first" : "forum page first");
    TestProcess p(GetParam());
    IniFiles& ini = *p.process().platform().ini;
    const std::string settings = p.storeFolder() + "ofcache.ini";
    ASSERT_TRUE(ini.writeString("sitelock", "allow", "*.example.com", settings));
    ASSERT_TRUE(ini.writeString("sitelock", "bindDomain", "1", settings));
    std::unique_ptr<Page> bank;
    std::unique_ptr<Page> forum;
    if (bankFirst) bank = open(p, "bank.example.com", "https://bank.example.com/login");
    forum = open(p, "bank.example.com", "https://forum.example.com/thread");
    if (!bankFirst) bank = open(p, "bank.example.com", "https://bank.example.com/login");
    ASSERT_TRUE(bank->set("token", "secret"));
    EXPECT_EQ(forum->get("token"), "");
    ASSERT_TRUE(forum->set("token", "planted"));
    EXPECT_EQ(bank->get("token"), "secret");
    EXPECT_EQ(items(p), (std::vector<std::string>{"token@bank.example.com=secret",
                                                  "token@forum.example.com=planted"}));
  }
}

// A second page of the site, in this process or another, finds the first page's stamp fresh;
// once every page of the site has been closed for the stale period, the next one sweeps.
TEST_P(ScriptPagesTest, AnOpenPagesSessionItemsOutliveAnotherPageOfItsSite) {
  TestProcess other(GetParam());
  other.cacheStore().setStoreFolderOverride(p_.storeFolder());
  std::unique_ptr<Page> first = open(p_, "a.example");
  ASSERT_TRUE(first->set("draft", "typed"));
  // Twelve minutes pass, the first page's heartbeat beating every three.
  for (int beat = 0; beat < 4; ++beat) {
    p_.clock().advance(3 * 60);
    other.clock().advance(3 * 60);
    p_.cacheStore().heartbeat()->runCycleNow();
  }
  for (TestProcess* process : {&p_, &other}) {
    std::unique_ptr<Page> second = open(*process, "a.example");
    EXPECT_EQ(second->get("draft"), "typed");
    EXPECT_EQ(first->get("draft"), "typed");
  }
  first.reset();
  p_.clock().advance(7 * 60);
  std::unique_ptr<Page> later = open(p_, "a.example");
  EXPECT_EQ(items(p_), std::vector<std::string>{});
}

}  // namespace
}  // namespace ofc::test
