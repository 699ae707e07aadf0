// `ofcache check`: the report on a healthy store, each defect named with the items it touches and
// exit status 1, no verdict (exit status 2) for a file that is missing or cannot be read, the
// store found where the plug-ins keep it, a writer's lock waited for, and the file left as it was.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "host_store_fixture.h"
#include "ofcache/inspect/store_file.h"
#include "store/cache_store.h"

namespace ofc::test {
namespace {

namespace fs = std::filesystem;

// The report after its first line, which names the file.
std::string withoutPath(const std::string& report) {
  return report.substr(report.find('\n') + 1);
}

std::string fileBytes(const std::string& path) {
  std::ifstream file(fs::u8path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

using HostCheckTest = HostStoreTest;

TEST_F(HostCheckTest, HealthyStoreIsReportedWithItsStampsAndDomains) {
  const CommandRun run = check(storeFolder());
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out.rfind("store: \"", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("ofcache.db\"\n"), std::string::npos) << run.out;
  EXPECT_EQ(withoutPath(run.out),
            "integrity check: ok\n"
            "tables: ok\n"
            "pieces without their row: 0\n"
            "long rows without pieces: 0\n"
            "items stored twice: 0\n"
            "stamps: 2\n"
            "  \"a.com\" \"2017-07-28 11:14:56\"\n"
            "  \"例子.cn\" \"2017-07-28 11:14:56\"\n"
            "items per domain:\n"
            "   session     bytes     local     bytes  domain\n"
            "         1         6         1      5000  (no domain)\n"
            "         2         4         1         5  \"a.com\"\n"
            "         0         0         1         3  \"例子.cn\"\n"
            "log: off\n"
            "result: healthy\n");
  EXPECT_EQ(run.err, "");
}

// Rows whose issession is neither 1 nor 0 are no defect the plug-ins make, but no method
// reaches them either: they are counted apart rather than as session or local items.
TEST_F(HostCheckTest, RowsOfNeitherScopeAreCountedApart) {
  write(
      "insert into offline_cache(key,value,domain,timeout,issession) "
      "values('odd','12345','a.com','',2), ('odd2','1','a.com','',null)");
  const CommandRun run = check(storeFolder());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("         2         4         1         5  \"a.com\"\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("  \"a.com\": 2 rows of neither scope (issession neither 1 nor 0)\n"),
            std::string::npos)
      << run.out;
}

// Each defect is found and named with what it touches; the store is otherwise the healthy one.
TEST_F(HostCheckTest, EachDefectIsNamed) {
  const struct {
    const char* name;
    const char* sql;   // what another program did to the file
    const char* file;  // or the file's whole content instead
    const char* shown;
    const char* result;
  } cases[] = {
      {"piece without its row", "insert into offline_cache_ext(parentid,value) values(999,'x')",
       nullptr, "pieces without their row: 1\n  parentid 999: 1 piece\n",
       "pieces without their row"},
      {"long row without pieces", "delete from offline_cache_ext", nullptr,
       "long rows without pieces: 1\n  \"\" \"long\" local\n", "long rows without pieces"},
      // Pieces whose parentid is NULL belong to no row, and must not hide the row left bare.
      {"pieces without a parentid", "update offline_cache_ext set parentid=null", nullptr,
       "pieces without their row: 2\n  parentid null: 2 pieces\n"
       "long rows without pieces: 1\n  \"\" \"long\" local\n",
       "pieces without their row, long rows without pieces"},
      {"item stored twice",
       "insert into offline_cache(key,value,domain,timeout,issession) "
       "values('k1','again','a.com','',1)",
       nullptr, "items stored twice: 1\n  \"a.com\" \"k1\" session: 2 rows\n",
       "items stored twice"},
      {"table missing", "drop table domain_stamp", nullptr, "tables: domain_stamp missing\n",
       "tables"},
      {"column missing", "alter table offline_cache_ext rename column value to piece", nullptr,
       "tables: offline_cache_ext lacks value\n", "tables"},
      // The index's entries no longer match its columns.
      {"integrity",
       "pragma writable_schema=1; update sqlite_master set sql='CREATE INDEX "
       "offline_cache_domain ON offline_cache (key)' where name='offline_cache_domain'",
       nullptr,
       "integrity check: 6 problems\n  \"row 1 missing from index offline_cache_domain\"\n",
       "integrity check"},
      {"not a database", nullptr, "these are the notes of a user, not a database\n",
       "SQLite database: no (file is not a database)\n", "SQLite database"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestProcess p(Flavour::npapi());
    // A fresh copy of the healthy store for each case.
    // Removed first: MinGW's copy_file refuses to overwrite, whatever the options say.
    std::error_code ec;
    fs::remove(fs::u8path(p.databasePath()), ec);
    fs::copy_file(fs::u8path(p_.databasePath()), fs::u8path(p.databasePath()), ec);
    ASSERT_FALSE(ec) << ec.message();
    if (c.sql) {
      Connection connection = p.inspect();
      ASSERT_EQ(connection.exec(c.sql), 0) << connection.errorMessage();
    } else {
      std::ofstream(fs::u8path(p.databasePath()), std::ios::binary | std::ios::trunc) << c.file;
    }
    const CommandRun run = check(p.storeFolder());
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find(c.shown), std::string::npos) << run.out;
    const std::string result = "result: damaged: " + std::string(c.result) + "\n";
    ASSERT_GE(run.out.size(), result.size());
    EXPECT_EQ(run.out.substr(run.out.size() - result.size()), result) << run.out;
  }
}

TEST_F(HostCheckTest, MissingOrUnknownStoreGivesNoVerdict) {
  const fs::path folder = fs::u8path(storeFolder());
  fs::create_directories(folder / "empty");
  fs::create_directories(folder / "nested" / "ofcache.db");
  const struct {
    const char* name;
    std::optional<std::string> store;
    const char* said;
  } cases[] = {
      {"no folder", (folder / "nowhere").u8string(), "no store folder"},
      {"no file", (folder / "empty").u8string(), "no ofcache.db in"},
      {"a folder by the file's name", (folder / "nested").u8string(), "is a folder"},
      // No --store, and the platform knows no application-data folder.
      {"no application-data folder", std::nullopt, "application-data folder is unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandRun run = check(c.store);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(HostCheckTest, FindsTheStoreWhereThePluginsKeepIt) {
  folders_.appData = storeFolder() + "appdata";
  const std::string plugin =
      folders_.appData + kPathSeparator + "Quorvane" + kPathSeparator + "Plugin" + kPathSeparator;
  fs::create_directories(fs::u8path(plugin));
  fs::copy_file(fs::u8path(p_.databasePath()), fs::u8path(plugin + "ofcache.db"));
  write("delete from offline_cache");  // the store named by --store is now another one

  const CommandRun run = check(std::nullopt);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Plugin"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("1      5000  (no domain)"), std::string::npos) << run.out;
}

TEST_F(HostCheckTest, WaitsForAWriterThatHoldsTheLockBriefly) {
  const CommandRun run =
      whileLocked(std::chrono::milliseconds(400), [&] { return check(storeFolder()); });
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("result: healthy"), std::string::npos) << run.out;
}

TEST_F(HostCheckTest, LockHeldPastTheWaitGivesNoVerdict) {
  std::chrono::steady_clock::duration waited{};
  const CommandRun run = whileLocked(std::chrono::milliseconds(kStoreBusyWaitMs + 1500), [&] {
    const auto start = std::chrono::steady_clock::now();
    CommandRun locked = check(storeFolder());
    waited = std::chrono::steady_clock::now() - start;
    return locked;
  });
  EXPECT_EQ(run.status, 2) << run.out;
  EXPECT_NE(run.out.find("result: no verdict: could not read the store: database is locked"),
            std::string::npos)
      << run.out;
  EXPECT_GE(waited, std::chrono::milliseconds(kStoreBusyWaitMs));
}

// Copies the store into copy while a write is under way, with the write's journal. With spilled,
// the write has already reached the database file in part, as in a write cut off, and only a
// rollback restores the file. Without, the file is as before the write and the journal's header
// is marked the way a committing writer marks it before it writes the file: a journal that looks
// like one of a write cut off, yet could go without harm, as a committing writer's goes.
void copyDuringAWrite(TestProcess& p, TestProcess& copy, bool spilled) {
  Connection writer = p.inspect();
  const std::string write =
      spilled ? "pragma cache_size=1; begin; insert into offline_cache(key,value,domain,issession)"
                " select 'x'||n, randomblob(2000), 'hot', 1 from (with recursive c(n) as (select"
                " 1 union all select n+1 from c where n<300) select n from c)"
              : "begin; insert into offline_cache(key,value,domain,issession) values('x','y',"
                "'hot',1)";
  ASSERT_EQ(writer.exec(write), 0) << writer.errorMessage();
  for (const char* suffix : {"", "-journal"}) {
    fs::copy_file(fs::u8path(p.databasePath() + suffix), fs::u8path(copy.databasePath() + suffix));
  }
  ASSERT_EQ(writer.exec("rollback"), 0);
  if (!spilled) {
    const char magic[] = "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7";
    std::fstream journal(fs::u8path(copy.databasePath() + "-journal"),
                         std::ios::binary | std::ios::in | std::ios::out);
    ASSERT_TRUE(journal.write(magic, sizeof magic - 1));
  }
  ASSERT_FALSE(fileBytes(copy.databasePath() + "-journal").empty());
}

// A journal left by a write that was cut off: a read-write look would roll it back and delete it.
// The check says why it cannot tell and leaves both files as they were.
TEST_F(HostCheckTest, PendingJournalGivesNoVerdictAndStaysAsItWas) {
  TestProcess copy(Flavour::npapi(), false);
  ASSERT_NO_FATAL_FAILURE(copyDuringAWrite(p_, copy, true));
  const std::string database = fileBytes(copy.databasePath());
  const std::string journal = fileBytes(copy.databasePath() + "-journal");

  const CommandRun run = check(copy.storeFolder());
  EXPECT_EQ(run.status, 2) << run.out;
  EXPECT_NE(run.out.find("result: no verdict: could not read the store: a journal of an "
                         "interrupted write (ofcache.db-journal) waits to be rolled back"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(fileBytes(copy.databasePath()), database);
  EXPECT_EQ(fileBytes(copy.databasePath() + "-journal"), journal);
}

// A reader that looks just as a writer commits finds the journal with no writer's lock beside it,
// which is how a journal of an interrupted write looks. The writer deletes it a moment later, and
// the look then goes on: neither command says a journal waits.
TEST_F(HostCheckTest, AJournalThatGoesWithinTheWaitIsNoInterruptedWrite) {
  for (const bool listing : {false, true}) {
    SCOPED_TRACE(listing ? "list --values" : "check");
    TestProcess copy(Flavour::npapi(), false);
    ASSERT_NO_FATAL_FAILURE(copyDuringAWrite(p_, copy, false));
    const fs::path journal = fs::u8path(copy.databasePath() + "-journal");
    std::thread writer([&journal] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      // The reader may have the journal open for a moment, when Windows refuses to delete it; a
      // journal that never goes leaves the command's no-verdict for the assertions.
      std::error_code ec;
      for (int tries = 0; tries < 400 && !fs::remove(journal, ec) && ec; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    const CommandRun run =
        listing ? list(copy.storeFolder(), std::nullopt, true) : check(copy.storeFolder());
    writer.join();
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(
        run.out.find(listing ? "\"a.com\"\t\"k1\"\tsession\t2\tnone\t\"v1\"" : "result: healthy"),
        std::string::npos)
        << run.out;
  }
}

// The log's last error lines, oldest first, from the moved file and the current one: info lines
// (the setup program's successful runs too) left out, at most ten, each field shown as the log
// writes it.
TEST_F(HostCheckTest, TheLogsLastErrorLinesAreShown) {
  const char* const kSetupUpdated =
      "2026-12-13 10:00:31.000\t9\tsetup\t(no domain)\tupdate\tupdated\tfrom=1\tto=2\tstore=kept\n";
  const char* const kSetupCancelled =
      "2026-12-13 10:00:32.000\t9\tsetup\t(no domain)\tupdate\tcancelled\tin-use=x.dll\n";
  {
    std::ofstream ini(fs::u8path(storeFolder() + "ofcache.ini"), std::ios::binary);
    ini << "[log]\nlevel=info\n";
  }
  const auto line = [](int i, const char* event) {
    return "2026-12-13 10:00:" + std::to_string(10 + i) + ".000\t7\tnpapi\ta.com\t" + event +
           "\tgetItem\tmessage " + std::to_string(i) + "\n";
  };
  {
    std::ofstream moved(fs::u8path(storeFolder() + "ofcache.log.1"), std::ios::binary);
    for (int i = 0; i < 6; ++i) moved << line(i, "method-failed") << line(i, "activation");
    std::ofstream current(fs::u8path(storeFolder() + "ofcache.log"), std::ios::binary);
    for (int i = 6; i < 12; ++i) current << line(i, "activation") << line(i, "lock-wait-ran-out");
    current << "2026-12-13 10:00:30.000\t7\tnpapi\ta.com\tstore-open-failed\tbell\x07\n"
            << kSetupUpdated << kSetupCancelled;
  }
  const CommandRun run = check(storeFolder());
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  std::string expected = "last error lines: 10\n";
  for (int i = 4; i < 6; ++i) expected += "  " + line(i, "method-failed");
  for (int i = 6; i < 12; ++i) expected += "  " + line(i, "lock-wait-ran-out");
  expected += "  2026-12-13 10:00:30.000\t7\tnpapi\ta.com\tstore-open-failed\tbell\\x07\n";
  expected += std::string("  ") + kSetupCancelled;
  expected += "result: healthy\n";
  const size_t logLine = run.out.find("\nlog: \"");
  ASSERT_NE(logLine, std::string::npos) << run.out;
  EXPECT_NE(run.out.find("ofcache.log\" level info\n", logLine), std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(run.out.find('\n', logLine + 1) + 1), expected);
}

}  // namespace
}  // namespace ofc::test
