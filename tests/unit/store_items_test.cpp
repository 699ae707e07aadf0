// The item operations of the store in both flavours: scopes and namespaces, short and long
// values, rewrites, quotes, clearing, and the timeout column with its expiry check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flavour_param.h"
#include "store/item_ops.h"
#include "test_support.h"

namespace ofc::test {
namespace {

// Short names for the two scopes that the rows and the timeout cases below refer to.
constexpr Scope kSession = Scope::Session;
constexpr Scope kLocal = Scope::Local;
// Items written with the global flag off carry this domain in their domain column, because the
// fixture activates the process for it before every test.
constexpr const char* kDomain = "a.com";

// count bytes running through 1..255 (every byte but NUL, single quotes included).
std::string patternValue(size_t count, unsigned start = 0) {
  std::string value(count, '\0');
  // Each byte is (i + start) % 255 + 1, so it runs 1..255 and wraps back to 1, never reaching 0;
  // for example count 3, start 7 gives bytes 8, 9, 10.
  for (size_t i = 0; i < count; ++i) value[i] = static_cast<char>((i + start) % 255 + 1);
  return value;
}

// Each test gets a fresh process of the parameter's flavour, already activated for kDomain, so no
// rows carry over between tests.
class StoreItemsTest : public ::testing::TestWithParam<Flavour> {
 protected:
  StoreItemsTest() : p_(GetParam()) { activate(p_, kDomain); }

  PageStore& store() { return p_.store(); }

  // The single row of the item, for this key, domain and scope, as "column" texts.
  std::vector<std::string> rowColumn(const std::string& column, const std::string& key,
                                     const std::string& domain, Scope scope) {
    // Key and domain are pasted into the SQL as given, so a caller whose key or domain holds a
    // quote passes it already doubled, as the quotes test does; issession(scope) supplies the
    // number that the scope is stored as.
    return p_.column("select " + column + " from offline_cache where key = '" + key +
                     "' and domain = '" + domain +
                     "' and issession = " + std::to_string(issession(scope)));
  }
  // Byte lengths of the pieces of the item with this id, in the order they are read back.
  std::vector<std::string> pieceLengths(const std::string& id) {
    // The cast to blob makes length() count bytes rather than text characters, so values with high
    // bytes still report their true size.
    return p_.column("select length(cast(value as blob)) from offline_cache_ext where parentid = " +
                     id + " order by rowid");
  }
  std::string countOf(const std::string& table) {
    // count(*) always yields exactly one row, so at(0) has a value to take.
    return p_.column("select count(*) from " + table).at(0);
  }

  TestProcess p_;
};

// Every test below runs once for the ActiveX flavour and once for the NPAPI flavour.
INSTANTIATE_TEST_SUITE_P(Flavours, StoreItemsTest,
                         ::testing::Values(Flavour::activeX(), Flavour::npapi()), flavourName);

TEST_P(StoreItemsTest, ItemsAreKeptApartByScopeAndNamespace) {
  struct Variant {
    Scope issession;
    bool bGlobal;
    const char* value;
  };
  const Variant variants[] = {{kSession, false, "session-domain"},
                              {kSession, true, "session-global"},
                              {kLocal, false, "local-domain"},
                              {kLocal, true, "local-global"}};
  // All four writes share the key "k", so each success must land in its own row rather than
  // overwrite another.
  for (const Variant& v : variants) {
    ASSERT_TRUE(storeSetItem(store(), {"k", v.bGlobal, v.issession}, v.value, 0)) << v.value;
  }
  for (const Variant& v : variants) {
    EXPECT_EQ(storeGetItem(store(), {"k", v.bGlobal, v.issession}), v.value);
    EXPECT_TRUE(storeContainsKey(store(), {"k", v.bGlobal, v.issession})) << v.value;
  }
  // A global item is stored with an empty domain, whatever the current domain is.
  EXPECT_EQ(rowColumn("domain", "k", "", kSession), std::vector<std::string>{""});
  EXPECT_EQ(rowColumn("domain", "k", kDomain, kLocal), std::vector<std::string>{kDomain});

  // Removing one variant leaves the other three.
  ASSERT_TRUE(storeRemoveItem(store(), {"k", false, Scope::Session}));
  EXPECT_FALSE(storeContainsKey(store(), {"k", false, Scope::Session}));
  EXPECT_EQ(storeGetItem(store(), {"k", false, Scope::Session}), "");
  for (const Variant& v : variants) {
    // Skips the one variant removed above; the other three must still read back their own values.
    if (v.issession == kSession && !v.bGlobal) continue;
    EXPECT_EQ(storeGetItem(store(), {"k", v.bGlobal, v.issession}), v.value);
  }

  // Under another current domain the domain items are not found; no-domain items still are.
  store().setCurrentDomain("b.com");
  EXPECT_FALSE(storeContainsKey(store(), {"k", false, Scope::Local}));
  EXPECT_EQ(storeGetItem(store(), {"k", true, Scope::Session}), "session-global");
  // This creates a separate row under b.com, which is why the a.com local value reads back
  // unchanged once the domain is switched back.
  EXPECT_TRUE(storeSetItem(store(), {"k", false, Scope::Local}, "b-local", 0));
  store().setCurrentDomain(kDomain);
  EXPECT_EQ(storeGetItem(store(), {"k", false, Scope::Local}), "local-domain");
}

TEST_P(StoreItemsTest, ValuesUpTo255BytesStayInlineLongerOnesGoIntoPieces) {
  struct Case {
    size_t length;
    const char* hasext;
    std::vector<std::string> pieces;
  };
  // A value up to 255 bytes stays inline with hasext 0, while a longer one is split into 4096-byte
  // pieces. For example, 40000 = 9 × 4096 + 3136 and 8193 = 2 × 4096 + 1, while 256 still makes a
  // single piece.
  const std::vector<Case> cases = {
      {0, "0", {}},
      {1, "0", {}},
      {255, "0", {}},
      {256, "1", {"256"}},
      {4096, "1", {"4096"}},
      {4097, "1", {"4096", "1"}},
      {8193, "1", {"4096", "4096", "1"}},
      {40000,
       "1",
       {"4096", "4096", "4096", "4096", "4096", "4096", "4096", "4096", "4096", "3136"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string key = "len" + std::to_string(c.length);
    // Starting the pattern at the length gives each case different bytes, so a read that returned
    // another case's value would fail.
    const std::string value = patternValue(c.length, static_cast<unsigned>(c.length));
    ASSERT_TRUE(storeSetItem(store(), {key, false, Scope::Session}, value, -1));

    EXPECT_EQ(rowColumn("hasext", key, kDomain, kSession), std::vector<std::string>{c.hasext});
    const std::string inlineValue = c.pieces.empty() ? value : std::string();
    const std::vector<std::string> stored = rowColumn("value", key, kDomain, kSession);
    ASSERT_EQ(stored.size(), 1u);
    // Compared with == so that a failure prints only the byte count instead of a dump of binary
    // bytes.
    EXPECT_TRUE(stored[0] == inlineValue) << "value column holds " << stored[0].size() << " bytes";
    const std::string id = rowColumn("id", key, kDomain, kSession).at(0);
    EXPECT_EQ(pieceLengths(id), c.pieces);

    const std::string back = storeGetItem(store(), {key, false, Scope::Session}).bytes;
    EXPECT_TRUE(back == value) << "read back " << back.size() << " of " << value.size() << " bytes";
  }
}

TEST_P(StoreItemsTest, RewritingReplacesValueAndPiecesAndKeepsTheId) {
  struct Case {
    size_t first;
    size_t second;
    std::vector<std::string> pieces;  // after the rewrite
  };
  // Pieces are 4096 bytes long, so 5000 bytes make 4096 + 904, and a shorter long value must leave
  // no piece of the older, longer value behind.
  const std::vector<Case> cases = {
      {8193, 10, {}},                     // long to short: pieces deleted
      {10, 8193, {"4096", "4096", "1"}},  // short to long: value column emptied
      {8193, 300, {"300"}},               // long to shorter long: no piece left over
      {300, 5000, {"4096", "904"}},       // long to longer long
      {20, 30, {}},                       // short to short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " -> " + std::to_string(c.second));
    const std::string key = "re" + std::to_string(c.first) + "-" + std::to_string(c.second);
    ASSERT_TRUE(storeSetItem(store(), {key, false, Scope::Local}, patternValue(c.first, 7), 3600));
    const std::vector<std::string> id = rowColumn("id", key, kDomain, kLocal);
    ASSERT_EQ(id.size(), 1u);

    p_.clock().advance(60);
    const std::string second = patternValue(c.second, 11);
    ASSERT_TRUE(storeSetItem(store(), {key, false, Scope::Local}, second, 0));

    // Comparing the whole id column shows both that a single row exists and that it keeps the id
    // from the first write.
    EXPECT_EQ(rowColumn("id", key, kDomain, kLocal), id) << "the id is kept, no second row";
    EXPECT_EQ(rowColumn("hasext", key, kDomain, kLocal),
              std::vector<std::string>{c.pieces.empty() ? "0" : "1"});
    EXPECT_EQ(pieceLengths(id[0]), c.pieces);
    const std::vector<std::string> inlineValue = rowColumn("value", key, kDomain, kLocal);
    EXPECT_TRUE(inlineValue.at(0) == (c.pieces.empty() ? second : std::string()));
    EXPECT_TRUE(storeGetItem(store(), {key, false, Scope::Local}) == second);
  }
  // Every piece left belongs to a live item.
  EXPECT_EQ(p_.column("select count(*) from offline_cache_ext where parentid not in "
                      "(select id from offline_cache)"),
            std::vector<std::string>{"0"});
}

TEST_P(StoreItemsTest, RewriteReplacesTheTimeout) {
  ASSERT_TRUE(storeSetItem(store(), {"k", false, Scope::Local}, "v", 3600));
  // A lifetime of 3600 gives a timeout one hour after the clock's start; the rewrite with lifetime
  // 0 below moves it to 99 years after the start, with the same time of day.
  EXPECT_EQ(rowColumn("timeout", "k", kDomain, kLocal),
            std::vector<std::string>{"2017-07-28 12:14:56"});
  ASSERT_TRUE(storeSetItem(store(), {"k", false, Scope::Local}, "w", 0));
  EXPECT_EQ(rowColumn("timeout", "k", kDomain, kLocal),
            std::vector<std::string>{"2116-07-28 11:14:56"});
}

TEST_P(StoreItemsTest, QuotesInKeyValueAndDomainAreKeptExactly) {
  const std::string domain = "o'neil.com";
  const std::string key = "it's";
  const std::string value = "say 'hi'' and '";
  store().setCurrentDomain(domain);

  for (Scope scope : {kSession, kLocal}) {
    SCOPED_TRACE(issession(scope));
    ASSERT_TRUE(storeSetItem(store(), {key, false, scope}, value, 0));
    // The lookup passes the key and domain with doubled quotes because rowColumn pastes them into
    // the SQL unescaped; the stored value must match the value byte for byte.
    EXPECT_EQ(rowColumn("value", "it''s", "o''neil.com", scope), std::vector<std::string>{value});
    EXPECT_EQ(storeGetItem(store(), {key, false, scope}), value);
    EXPECT_TRUE(storeContainsKey(store(), {key, false, scope}));
    // Rewrites go through the update statement.
    ASSERT_TRUE(storeSetItem(store(), {key, false, scope}, "'", 0));
    EXPECT_EQ(storeGetItem(store(), {key, false, scope}), "'");
  }
  // The check looks at local items only, and the local item was rewritten with lifetime 0, so it
  // is alive.
  EXPECT_TRUE(checkTimeout(store(), key, domain));

  ASSERT_TRUE(storeRemoveItem(store(), {key, false, Scope::Session}));
  EXPECT_FALSE(storeContainsKey(store(), {key, false, Scope::Session}));
  // The session row was removed just above, so clearing the local domain items leaves the table
  // empty.
  ASSERT_TRUE(storeClear(store(), false, Scope::Local));
  EXPECT_EQ(countOf("offline_cache"), "0");
}

// The five items cover every scope and namespace pair, plus a session item under another domain.
// Each long value of 5000 bytes owns two pieces.
TEST_P(StoreItemsTest, ClearRemovesOnlyItsScopeAndNamespaceWithTheirPieces) {
  const std::string longValue = patternValue(5000);
  ASSERT_TRUE(storeSetItem(store(), {"sd", false, Scope::Session}, longValue, -1));
  ASSERT_TRUE(storeSetItem(store(), {"sg", true, Scope::Session}, longValue, -1));
  ASSERT_TRUE(storeSetItem(store(), {"ld", false, Scope::Local}, longValue, 0));
  ASSERT_TRUE(storeSetItem(store(), {"lg", true, Scope::Local}, "short", 0));
  store().setCurrentDomain("b.com");
  ASSERT_TRUE(storeSetItem(store(), {"sb", false, Scope::Session}, longValue, -1));
  store().setCurrentDomain(kDomain);
  const auto keys = [&] { return p_.column("select key from offline_cache order by key"); };
  const auto orphanPieces = [&] {
    return p_
        .column(
            "select count(*) from offline_cache_ext where parentid not in "
            "(select id from offline_cache)")
        .at(0);
  };

  // Clearing the global session namespace takes only sg.
  ASSERT_TRUE(storeClear(store(), true, Scope::Session));
  EXPECT_EQ(keys(), (std::vector<std::string>{"ld", "lg", "sb", "sd"}));
  EXPECT_EQ(orphanPieces(), "0");

  // Clearing the domain session items removes sd but not sb, since clear matches the current
  // domain, which is a.com again.
  ASSERT_TRUE(storeClear(store(), false, Scope::Session));
  EXPECT_EQ(keys(), (std::vector<std::string>{"ld", "lg", "sb"}));
  EXPECT_EQ(orphanPieces(), "0");

  ASSERT_TRUE(storeClear(store(), false, Scope::Local));
  EXPECT_EQ(keys(), (std::vector<std::string>{"lg", "sb"}));
  EXPECT_EQ(orphanPieces(), "0");
  EXPECT_EQ(countOf("offline_cache_ext"), "2") << "the pieces of sb stay";

  // Clearing an empty namespace succeeds.
  EXPECT_TRUE(storeClear(store(), true, Scope::Session));
  // The global local clear removes lg, leaving only the b.com item.
  EXPECT_TRUE(storeClear(store(), true, Scope::Local));
  EXPECT_EQ(keys(), std::vector<std::string>{"sb"});
}

TEST_P(StoreItemsTest, RemoveTakesThePiecesAlongAndSucceedsForMissingItems) {
  ASSERT_TRUE(storeSetItem(store(), {"long", false, Scope::Local}, patternValue(9000), 0));
  ASSERT_TRUE(storeSetItem(store(), {"other", false, Scope::Local}, patternValue(300), 0));
  // 9000 bytes make three pieces (4096, 4096, 808) and 300 bytes make one, so there are four in
  // all.
  ASSERT_EQ(countOf("offline_cache_ext"), "4");

  clearReports(p_);
  EXPECT_TRUE(storeRemoveItem(store(), {"long", false, Scope::Local}));
  EXPECT_EQ(p_.column("select key from offline_cache"), std::vector<std::string>{"other"});
  EXPECT_EQ(countOf("offline_cache_ext"), "1");

  EXPECT_TRUE(storeRemoveItem(store(), {"never-stored", false, Scope::Local}));
  EXPECT_TRUE(storeRemoveItem(store(), {"other", true, Scope::Local}))
      << "wrong namespace: no match";
  EXPECT_EQ(p_.column("select key from offline_cache"), std::vector<std::string>{"other"});
  EXPECT_TRUE(nothingReported(p_));
}

TEST_P(StoreItemsTest, MissingItemsAreReportedAsNotFound) {
  ASSERT_TRUE(storeSetItem(store(), {"session-only", false, Scope::Session}, "v", -1));
  clearReports(p_);

  EXPECT_EQ(storeGetItem(store(), {"missing", false, Scope::Session}), "");
  EXPECT_TRUE(reported(p_, "查询表项不存在。", "温馨提示"));

  // The scopes are independent: a session item is no local item.
  EXPECT_EQ(storeGetItem(store(), {"session-only", false, Scope::Local}), "");
  EXPECT_TRUE(reported(p_, "查询表项不存在。", "温馨提示"));
  clearReports(p_);
  // checkTimeout looks only at local items, so the session item is missing to it and raises the
  // not-found notice.
  EXPECT_FALSE(checkTimeout(store(), "session-only", kDomain));
  EXPECT_TRUE(reported(p_, "查询表项不存在。", "温馨提示"));

  // A long item whose pieces are gone reads as missing.
  ASSERT_TRUE(storeSetItem(store(), {"long", false, Scope::Session}, patternValue(300), -1));
  // Deleting the pieces behind the store's back leaves the row marked hasext 1 with nothing to
  // assemble, which the read treats as not found.
  p_.inspect().exec("delete from offline_cache_ext");
  clearReports(p_);
  EXPECT_EQ(storeGetItem(store(), {"long", false, Scope::Session}), "");
  EXPECT_TRUE(reported(p_, "查询表项不存在。", "温馨提示"));
}

// The clock reading at write time, the scope, the lifetime in seconds, and the timeout text
// expected in the column.
struct TimeoutCase {
  LocalTime now;
  Scope scope;
  long long lSecond;
  const char* timeout;
};

TEST_P(StoreItemsTest, TimeoutColumnFollowsTheLifetime) {
  // Lifetime 0 keeps the date and time and adds 99 to the year, even when that lands on a leap day
  // in a year without one. Any negative lifetime gives the write time itself, and a positive
  // lifetime adds seconds with carries; for example, 3600 s from 23:30 on a year's last day gives
  // 00:30 in the next year.
  const std::vector<TimeoutCase> cases = {
      {{2017, 7, 28, 11, 14, 56}, kLocal, 0, "2116-07-28 11:14:56"},   // 99 years on
      {{2016, 2, 29, 23, 59, 59}, kLocal, 0, "2115-02-29 23:59:59"},   // not a real date
      {{2017, 7, 28, 11, 14, 56}, kLocal, -1, "2017-07-28 11:14:56"},  // now
      {{2017, 7, 28, 11, 14, 56}, kLocal, -7, "2017-07-28 11:14:56"},
      {{2017, 7, 28, 11, 14, 56}, kLocal, 3600, "2017-07-28 12:14:56"},
      {{2017, 7, 28, 11, 14, 56}, kLocal, 30LL * 86400, "2017-08-27 11:14:56"},
      {{2017, 12, 31, 23, 30, 0}, kLocal, 3600, "2018-01-01 00:30:00"},
      {{2016, 2, 28, 12, 0, 0}, kLocal, 86400, "2016-02-29 12:00:00"},
      {{2017, 7, 28, 11, 14, 56}, kSession, -1, "2017-07-28 11:14:56"},  // the write time
  };
  int n = 0;
  for (const TimeoutCase& c : cases) {
    SCOPED_TRACE(c.timeout);
    // A fresh key per case stops a case from rewriting the row of an earlier one.
    const std::string key = "t" + std::to_string(n++);
    // The timeout is taken from the clock at the moment of the write, so the clock must be set
    // before the write.
    p_.clock().set(c.now);
    ASSERT_TRUE(storeSetItem(store(), {key, false, c.scope}, "v", c.lSecond));
    EXPECT_EQ(rowColumn("timeout", key, kDomain, c.scope), std::vector<std::string>{c.timeout});
  }
}

// ActiveX counts an item as expired at its timeout's own second; NPAPI one second later.
TEST_P(StoreItemsTest, ExpiryIsDecidedAtTheTimeoutsSecondPerFlavour) {
  struct Case {
    long long lSecond;
    int64_t later;
    bool aliveActiveX;
    bool aliveNpapi;
  };
  // With lifetime 3600, advancing exactly 3600 s reaches the timeout's own second, where the
  // flavours differ. Lifetime -1 puts the timeout at the write second, so ActiveX already sees it
  // expired at 0 s. And 98 × 365 days is still short of the 99-year timeout that lifetime 0 sets.
  const std::vector<Case> cases = {
      {3600, 0, true, true},
      {3600, 3599, true, true},
      {3600, 3600, false, true},
      {3600, 3601, false, false},
      {-1, 0, false, true},
      {-1, 1, false, false},
      {0, 86400LL * 365 * 98, true, true},
  };
  const bool npapi = GetParam().isNpapi();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("lifetime " + std::to_string(c.lSecond) + ", " + std::to_string(c.later) +
                 " s later");
    const std::string key = "e" + std::to_string(n++);
    // The clock is reset for each case because the advances below would otherwise add up across
    // cases.
    p_.clock().set(testStartTime());
    ASSERT_TRUE(storeSetItem(store(), {key, false, Scope::Local}, "v", c.lSecond));
    p_.clock().advance(c.later);
    clearReports(p_);

    const bool alive = npapi ? c.aliveNpapi : c.aliveActiveX;
    EXPECT_EQ(checkTimeout(store(), key, kDomain), alive);
    if (alive) {
      EXPECT_TRUE(nothingReported(p_));
    } else {
      // An expired item raises the timeout notice, with the same title as the not-found notice.
      EXPECT_TRUE(reported(p_, "操作超时……", "温馨提示"));
    }
    // The check never deletes: the sweep does.
    EXPECT_EQ(rowColumn("count(*)", key, kDomain, kLocal), std::vector<std::string>{"1"});
  }
}

// A lifetime of 0 written on February 29 gives a timeout on a day that does not exist; the text
// still sorts between the days around it.
TEST_P(StoreItemsTest, LeapDayTimeoutStillOrdersAsText) {
  // A global item, so the expiry checks below pass the empty domain.
  p_.clock().set({2016, 2, 29, 12, 0, 0});
  ASSERT_TRUE(storeSetItem(store(), {"leap", true, Scope::Local}, "v", 0));

  // As text, "02-28 23:59:59" sorts before the stored "02-29 12:00:00", so the item is still
  // alive.
  p_.clock().set({2115, 2, 28, 23, 59, 59});
  EXPECT_TRUE(checkTimeout(store(), "leap", ""));
  // And "03-01 00:00:00" sorts after it, so the item has expired.
  p_.clock().set({2115, 3, 1, 0, 0, 0});
  clearReports(p_);
  EXPECT_FALSE(checkTimeout(store(), "leap", ""));
  EXPECT_TRUE(reported(p_, "操作超时……", "温馨提示"));
}

TEST_P(StoreItemsTest, ExpiryCheckLooksInTheNamespaceItIsGiven) {
  ASSERT_TRUE(storeSetItem(store(), {"k", false, Scope::Local}, "v", 0));
  clearReports(p_);
  // The item was written with the global flag off under kDomain; checkTimeout matches the domain
  // column against the domain passed in, so only kDomain finds the item, while the empty domain
  // and b.com both miss.
  EXPECT_TRUE(checkTimeout(store(), "k", kDomain));
  EXPECT_FALSE(checkTimeout(store(), "k", ""));
  EXPECT_TRUE(reported(p_, "查询表项不存在。", "温馨提示"));
  clearReports(p_);
  EXPECT_FALSE(checkTimeout(store(), "k", "b.com"));
  EXPECT_TRUE(reported(p_, "查询表项不存在。", "温馨提示"));
}

}  // namespace
}  // namespace ofc::test
