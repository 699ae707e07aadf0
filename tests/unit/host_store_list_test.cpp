// `ofcache list`: one line per item, sorted, with and without values (long ones joined from their
// pieces, GBK read as such), the --domain filter (the no-domain space included), hostile text
// escaped on its one line, and the exit statuses of a store it cannot list.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host_store_fixture.h"

namespace ofc::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', begin)) {
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  EXPECT_EQ(begin, text.size()) << "the last line is not ended";
  return lines;
}

// The lines of the fixture's store without values, in the order list gives them.
const std::vector<std::string> kAllItems = {
    "\"\"\t\"g\"\tsession\t6\tnone",
    "\"\"\t\"long\"\tlocal\t5000\t\"2116-07-28 11:14:56\"",
    "\"a.com\"\t\"k1\"\tsession\t2\tnone",
    "\"a.com\"\t\"k2\"\tsession\t2\tnone",
    "\"a.com\"\t\"l1\"\tlocal\t5\t\"2017-07-28 12:14:56\"",
    "\"例子.cn\"\t\"x\"\tlocal\t3\t\"2017-07-28 11:15:56\"",
};

using HostListTest = HostStoreTest;

TEST_F(HostListTest, ListsEveryItemSortedByDomainScopeAndKey) {
  const CommandRun run = list(storeFolder());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(linesOf(run.out), kAllItems);
  EXPECT_EQ(run.err, "");
}

TEST_F(HostListTest, ValuesAreJoinedFromTheirPiecesAndReadInTheCodePage) {
  const CommandRun run = list(storeFolder(), std::nullopt, true);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> expected = {
      kAllItems[0] + "\t\"global\"",
      kAllItems[1] + "\t\"" + std::string(4095, 'a') + "值" + std::string(903, 'b') + "\"",
      kAllItems[2] + "\t\"v1\"",
      kAllItems[3] + "\t\"值\"",
      kAllItems[4] + "\t\"local\"",
      kAllItems[5] + "\t\"xyz\"",
  };
  EXPECT_EQ(linesOf(run.out), expected);
}

// Values kept whole in the Unicode form (text the code page cannot hold) are shown as the text
// they are, long ones joined across a character cut by the piece edge, an unpaired surrogate as
// \uXXXX; their bytes are the bytes stored.
TEST_F(HostListTest, ValuesKeptWholeAreShownAsTheirText) {
  put("u.org", {"emoji", false, Scope::Session},
      ItemValue::unicode("\xF0\x9F\x98\x80 \xE4\xB8\xAD"));
  put("u.org", {"long", false, Scope::Session},
      ItemValue::unicode(std::string(4094, 'x') + "\xF0\x9F\x98\x80" + "\tend"));
  put("u.org", {"lone", false, Scope::Session}, ItemValue::unicode("a\xED\xA0\x80z"));
  const CommandRun run = list(storeFolder(), std::string("u.org"), true);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> expected = {
      "\"u.org\"\t\"emoji\"\tsession\t8\tnone\t\"\xF0\x9F\x98\x80 \xE4\xB8\xAD\"",
      "\"u.org\"\t\"lone\"\tsession\t5\tnone\t\"a\\ud800z\"",
      "\"u.org\"\t\"long\"\tsession\t4102\tnone\t\"" + std::string(4094, 'x') +
          "\xF0\x9F\x98\x80\\tend\"",
  };
  EXPECT_EQ(linesOf(run.out), expected);
}

TEST_F(HostListTest, DomainSelectsTheItemsOfOneDomain) {
  const struct {
    const char* domain;
    std::vector<std::string> lines;
  } cases[] = {
      {"a.com", {kAllItems[2], kAllItems[3], kAllItems[4]}},
      // The empty domain is the no-domain space.
      {"", {kAllItems[0], kAllItems[1]}},
      // Typed as UTF-8, matched as the plug-ins keep the DoMain: in the ANSI code page.
      {"例子.cn", {kAllItems[5]}},
      {"nowhere.org", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.domain);
    const CommandRun run = list(storeFolder(), std::string(c.domain));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(linesOf(run.out), c.lines);
  }
}

// Keys, domains, values and timeouts that other writers left: each item stays on its one line,
// and every byte can be told from the escapes.
TEST_F(HostListTest, HostileTextIsEscapedOnItsOneLine) {
  // Written by the store, as a page can: quote, tab, line breaks, escape sequences.
  put("evil.com", {"q\"t\tn\nr\r\x1b[2J", false, Scope::Session}, "line1\nline2\t\\end");
  // Written from outside: NUL, DEL, a byte that is no UTF-8, C1 and bidirectional controls, a
  // byte that is no GBK, a NULL timeout.
  write(
      "insert into offline_cache(key,value,domain,timeout,hasext,issession) values("
      "X'6b007fffc285e280ae', X'76000a81', 'evil.com', null, 0, 0)");
  write(
      "insert into offline_cache(key,value,domain,timeout,hasext,issession) values("
      "'t', 'x', 'evil.com', X'0a1b', 0, 0)");
  // A row of neither scope, which no method reaches, comes last.
  write(
      "insert into offline_cache(key,value,domain,timeout,hasext,issession) values("
      "'a', 'y', 'evil.com', '', 0, 7)");

  const CommandRun run = list(storeFolder(), std::string("evil.com"), true);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> expected = {
      "\"evil.com\"\t\"q\\\"t\\tn\\nr\\r\\u001b[2J\"\tsession\t16\tnone\t"
      "\"line1\\nline2\\t\\\\end\"",
      "\"evil.com\"\t\"k\\u0000\\u007f\\xff\\u0085\\u202e\"\tlocal\t4\tnull\t"
      "\"v\\u0000\\n\\x81\"",
      "\"evil.com\"\t\"t\"\tlocal\t1\t\"\\n\\u001b\"\t\"x\"",
      "\"evil.com\"\t\"a\"\tother\t1\t\"\"\t\"y\"",
  };
  EXPECT_EQ(linesOf(run.out), expected);
}

TEST_F(HostListTest, WaitsForAWriterThatHoldsTheLockBriefly) {
  const CommandRun run = whileLocked(std::chrono::milliseconds(400),
                                     [&] { return list(storeFolder(), std::nullopt, true); });
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(linesOf(run.out).size(), kAllItems.size());
}

// Another program rewrites items between two long values and a short one while list runs: each
// listing shows each item as one of them whole, with its own size, never the pieces of one value
// under the row of another.
TEST_F(HostListTest, ValuesBeingRewrittenAreListedWhole) {
  const std::vector<std::string> values = {std::string(9000, 'a'), "short", std::string(5000, 'c')};
  constexpr int kKeys = 20;
  auto keyOf = [](int i) { return "r" + std::to_string(10 + i); };
  // Its lock retries pass at once, and it pauses a little between writes as a page does, so that
  // a listing is never kept out past its lock budget (an outcome the store's rules allow, which
  // would make the test measure the machine); a write that gives up meanwhile is no matter here.
  TestProcess writer(Flavour::npapi(), false);
  writer.cacheStore().setStoreFolderOverride(storeFolder());
  writer.store().activate("a.com", Activation::ScriptableObject);
  for (int i = 0; i < kKeys; ++i) {
    ASSERT_TRUE(storeSetItem(writer.store(), {keyOf(i), false, Scope::Session}, values[0], -1));
  }
  // It goes on until a few listings have run meanwhile, and at most a bounded number of writes,
  // so that listings kept out for good fail the test instead of hanging it.
  constexpr int kListings = 3;
  std::atomic<bool> writing{true};
  std::atomic<bool> stop{false};
  std::atomic<int> written{0};
  std::atomic<int> listed{0};
  std::thread other([&] {
    for (int i = 1; i <= 5000 && !stop && (listed < kListings || written < 100); ++i) {
      if (storeSetItem(writer.store(), {keyOf(i % kKeys), false, Scope::Session},
                       values[i % values.size()], -1)) {
        ++written;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    writing = false;
  });
  // What went wrong, or nothing; the writer is joined before the test ends either way.
  auto listOnce = [&]() -> std::string {
    const CommandRun run = list(storeFolder(), std::string("a.com"), true);
    if (run.status != 0) return "status " + std::to_string(run.status) + ": " + run.err;
    for (int i = 0; i < kKeys; ++i) {
      const std::string prefix = "\"a.com\"\t\"" + keyOf(i) + "\"\tsession\t";
      const size_t at = run.out.find(prefix);
      if (at == std::string::npos) return keyOf(i) + " not listed";
      const size_t begin = at + prefix.size();
      const std::string line = run.out.substr(begin, run.out.find('\n', begin) - begin);
      const size_t tab = line.find('\t');
      const size_t quote = line.find("\t\"", tab);
      if (tab == std::string::npos || quote == std::string::npos || line.back() != '"') {
        return keyOf(i) + ": no value";
      }
      const std::string shown = line.substr(quote + 2, line.size() - quote - 3);
      if (std::find(values.begin(), values.end(), shown) == values.end()) {
        return keyOf(i) + ": " + std::to_string(shown.size()) + " bytes, not a value written";
      }
      if (line.substr(0, tab) != std::to_string(shown.size())) {
        return keyOf(i) + ": size " + line.substr(0, tab) + " beside a value of " +
               std::to_string(shown.size());
      }
    }
    return "";
  };
  std::string wrong;
  while (writing && wrong.empty()) {
    wrong = listOnce();
    if (wrong.empty()) ++listed;
  }
  stop = true;
  other.join();
  EXPECT_EQ(wrong, "") << "listing " << listed + 1;
  EXPECT_GE(listed, kListings);
  EXPECT_GE(written, 100);
}

TEST_F(HostListTest, StoreThatCannotBeListedSaysWhy) {
  const struct {
    const char* name;
    const char* file;  // the file's content; none: no file
    int status;
    const char* said;
  } cases[] = {
      {"missing", nullptr, 2, "no ofcache.db in"},
      {"not a database", "these are the notes of a user, not a database\n", 1,
       "file is not a database"},
      {"no tables", "", 1, "no such table: offline_cache"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestProcess p(Flavour::npapi(), false);
    if (c.file) std::ofstream(fs::u8path(p.databasePath()), std::ios::binary) << c.file;
    const CommandRun run = list(p.storeFolder(), std::nullopt, true);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace ofc::test
