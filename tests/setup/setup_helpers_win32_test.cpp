// The setup program's helpers on the real system (run under Wine): INI values through the
// narrow interfaces and their 1280-byte buffer, registry values with keys created on the way,
// the version decision and command line (the uninstall words too), drive roots, the in-place
// copy, the judgement of the installed store, the replacement that sets a damaged store aside
// with its journal, and the merge of the shipped settings into the user's.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "setup/file_copy.h"
#include "setup/folders.h"
#include "setup/ini_helper.h"
#include "setup/installed_database.h"
#include "setup/registry_values.h"
#include "setup/settings_merge.h"
#include "setup/setup_command.h"
#include "setup/store_replacement.h"
#include "setup/version_decision.h"

namespace setup {
namespace {

// Converts wide text to the given code page. With -1 as the length both calls count the
// terminating NUL, so `size` is one more than the text: L"中文名" in code page 936 gives 7, and the
// resize keeps the 6 text bytes.
std::string narrow(const std::wstring& text, UINT codePage) {
  const int size = WideCharToMultiByte(codePage, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(codePage, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
  result.resize(static_cast<size_t>(size - 1));
  return result;
}

// Binary mode writes the CRLF pairs exactly as given. The stream is a temporary, so it is flushed
// and closed at the end of this statement, before any reader opens the file.
void writeFile(const std::wstring& path, const std::string& content) {
  std::ofstream(path.c_str(), std::ios::binary) << content;
}

// The whole file as raw bytes. A file that cannot be opened reads as an empty string.
std::string readFile(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// A fresh folder with a Chinese name below the temporary folder, removed afterwards.
class SetupFolder : public ::testing::Test {
 protected:
  // The process id in the name keeps test processes that run at the same time apart. The Chinese
  // part makes every path below it exercise wide-character handling. The assertion fails the test
  // if the folder already exists.
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"安装测试" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
  }
  // Deletes each entry the search returns, then the folder itself. The "." and ".." entries are
  // not files, so DeleteFileW fails on them and they stay.
  void TearDown() override {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder_ + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        DeleteFileW((folder_ + L"\\" + found.cFileName).c_str());
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(folder_.c_str());
  }
  std::wstring path(const std::wstring& name) const { return folder_ + L"\\" + name; }
  // The names of the files in the folder, sorted.
  std::vector<std::wstring> files() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(path(L"*").c_str(), &found);
    do {
      // Directories, "." and ".." among them, are skipped so that the list holds files only.
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // Sorting makes the comparison with a literal list independent of the order the search returns
    // names in.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Set once in SetUp. path() and every test build their paths on it.
  std::wstring folder_;
};

using IniHelperTest = SetupFolder;

// A 1280-byte buffer holds 1279 characters and the terminator, so stored lengths of 1280 and 4000
// both read back as their first 1279. The letters cycle from a to z in plain ASCII, so the prefix
// compares the same in any code page.
TEST_F(IniHelperTest, ReadStringCutsValuesToTheBuffer) {
  struct Case {
    size_t stored;
    size_t read;
  };
  for (const Case& c :
       {Case{0, 0}, Case{1, 1}, Case{1279, 1279}, Case{1280, 1279}, Case{4000, 1279}}) {
    std::string value;
    for (size_t i = 0; i < c.stored; ++i) value += static_cast<char>('a' + i % 26);
    writeFile(path(L"cut.ini"), "[Config]\r\nVersion=" + value + "\r\n");
    EXPECT_EQ(Ini_Helper().ReadString(L"Config", L"Version", path(L"cut.ini")),
              std::wstring(value.begin(), value.begin() + static_cast<long>(c.read)))
        << c.stored << " bytes stored";
  }
}

// An absent file, an absent section and an absent key each give an empty text rather than a
// default, while the present key still reads.
TEST_F(IniHelperTest, ReadStringAnswersEmptyForWhatIsMissing) {
  writeFile(path(L"present.ini"), "[Config]\r\nVersion=1.0\r\n");
  const Ini_Helper ini;
  EXPECT_EQ(ini.ReadString(L"Config", L"Version", path(L"absent.ini")), L"");
  EXPECT_EQ(ini.ReadString(L"Other", L"Version", path(L"present.ini")), L"");
  EXPECT_EQ(ini.ReadString(L"Config", L"Other", path(L"present.ini")), L"");
  EXPECT_EQ(ini.ReadString(L"Config", L"Version", path(L"present.ini")), L"1.0");
}

// Holds only where the system ANSI code page is 936. The value goes into the file as code page 936
// bytes and must come back as the same wide text. The written key must then appear in the raw file
// in those bytes.
TEST_F(IniHelperTest, TextTravelsInTheAnsiCodePage) {
  ASSERT_EQ(GetACP(), 936u);
  writeFile(path(L"ansi.ini"), "[Config]\r\nVersion=" + narrow(L"版本一", 936) + "\r\n");
  EXPECT_EQ(Ini_Helper().ReadString(L"Config", L"Version", path(L"ansi.ini")), L"版本一");
  EXPECT_NE(Ini_Helper().WriteString(L"Config", L"Name", L"中文名", path(L"ansi.ini")), 0);
  EXPECT_NE(readFile(path(L"ansi.ini")).find("Name=" + narrow(L"中文名", 936)), std::string::npos);
}

// The first write creates the file, the section and the key; non-zero means success. The second
// write replaces the value in place, so the raw file holds one section with one CRLF-terminated
// key.
TEST_F(IniHelperTest, WriteStringCreatesTheFileSectionAndKey) {
  const std::wstring file = path(L"ofcache.ini");
  EXPECT_NE(Ini_Helper().WriteString(L"webcontrols", L"status", L"3", file), 0);
  wchar_t value[16] = {};
  GetPrivateProfileStringW(L"webcontrols", L"status", L"", value, 16, file.c_str());
  EXPECT_STREQ(value, L"3");
  EXPECT_NE(Ini_Helper().WriteString(L"webcontrols", L"status", L"5", file), 0);
  EXPECT_EQ(readFile(file), "[webcontrols]\r\nstatus=5\r\n");
}

// The return counts three names, yet the vector must end with one more, empty, text. The third
// name is stored in code page 936 bytes.
TEST_F(IniHelperTest, ReadSectionsListsNamesThenOneEmptyText) {
  writeFile(path(L"sections.ini"),
            "[Config]\r\na=1\r\n[webcontrols]\r\nstatus=0\r\n[" + narrow(L"第三", 936) + "]\r\n");
  std::vector<std::wstring> names;
  EXPECT_EQ(Ini_Helper().ReadSections(path(L"sections.ini"), names), 3);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Config", L"webcontrols", L"第三", L""}));
}

// A key of the test's own below HKEY_CURRENT_USER, removed afterwards.
class RegistryTest : public ::testing::Test {
 protected:
  // Deletes the test's own tree and also the plug-in key, which RegisterPluginPath writes under
  // its real name.
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuorvaneSetupTest");
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\MozillaPlugins\\@CLIENT/QUORVANE");
  }

  // Only REG_SZ values count: an absent key or value, or a value of another type, reads as
  // <missing>. The size is in bytes, so it is the sizeof of the whole array.
  static std::wstring read(const std::wstring& key, const std::wstring& name) {
    wchar_t value[1024] = {};
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, value,
                     &size) != ERROR_SUCCESS) {
      return L"<missing>";
    }
    return value;
  }
};

// A slash is an ordinary character in a key name, so "Child/With Slash" is a single key, like
// "@CLIENT/QUORVANE". Parent and Child must both be created on the way.
TEST_F(RegistryTest, SetRegStringCreatesTheKeyAndItsParents) {
  const std::wstring key = L"Software\\QuorvaneSetupTest\\Parent\\Child/With Slash";
  ASSERT_EQ(read(key, L"Path"), L"<missing>");
  EXPECT_TRUE(SetRegString(HKEY_CURRENT_USER, key, L"Path", L"C:\\first"));
  EXPECT_EQ(read(key, L"Path"), L"C:\\first");
  // An existing key is opened and its value replaced.
  EXPECT_TRUE(SetRegString(HKEY_CURRENT_USER, key, L"Path", L"C:\\second"));
  EXPECT_EQ(read(key, L"Path"), L"C:\\second");
  DWORD type = 0;
  DWORD size = 0;
  // The ANSI query must report REG_SZ and 10 bytes: the 9 characters of "C:\second" plus one
  // terminator.
  ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, narrow(key, CP_ACP).c_str(), "Path", RRF_RT_ANY, &type,
                         nullptr, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, sizeof("C:\\second"));
}

// The last name, 300 characters long, cannot be created, and SetRegString must report that as
// false.
TEST_F(RegistryTest, SetRegStringFailsWhereNoKeyCanBeMade) {
  // Key names end at 255 characters.
  EXPECT_FALSE(SetRegString(HKEY_CURRENT_USER,
                            L"Software\\QuorvaneSetupTest\\" + std::wstring(300, L'k'), L"Path",
                            L"x"));
}

// The path holds Chinese folder names. Reading it back whole shows that no character was lost on
// the way into the registry.
TEST_F(RegistryTest, PluginPathWithChineseFoldersIsWrittenWhole) {
  const std::wstring path =
      L"C:\\users\\用户名\\AppData\\Roaming\\Quorvane\\Plugin\\npQuorvaneOfflineCache.dll";
  RegisterPluginPath(path);
  EXPECT_EQ(read(L"Software\\MozillaPlugins\\@CLIENT/QUORVANE", L"Path"), path);
}

// needInstall installs unless both texts are equal and not blank. The comparison is exact: equal
// texts with surrounding spaces match, while "abc" and "ABC" do not. Texts of spaces only count as
// blank, and an empty text on either side installs.
TEST(VersionDecisionTest, InstallsUnlessTheSameNonBlankVersionIsInstalled) {
  struct Case {
    const wchar_t* installed;
    const wchar_t* shipped;
    bool install;
  };
  for (const Case& c :
       {Case{L"1.0.3", L"1.0.3", false}, Case{L" 1.0.3 ", L" 1.0.3 ", false},
        Case{L"1.0.3", L"1.0.4", true}, Case{L"abc", L"ABC", true}, Case{L"", L"", true},
        Case{L"   ", L"   ", true}, Case{L"", L"1.0.3", true}, Case{L"1.0.3", L"", true}}) {
    EXPECT_EQ(needInstall(c.installed, c.shipped), c.install)
        << "installed '" << narrow(c.installed, CP_UTF8) << "' shipped '"
        << narrow(c.shipped, CP_UTF8) << "'";
  }
}

// argumentText drops the program name, quoted or not, and the single space or tab after it, and
// keeps the rest as it is: three spaces after the quoted name leave two. A quoted name needs no
// separator. isSilent accepts only the lower-case word "silence", standing alone, whatever
// whitespace surrounds it.
TEST(VersionDecisionTest, SilentOnlyForTheExactWord) {
  struct Case {
    const wchar_t* commandLine;
    const wchar_t* arguments;
    bool silent;
  };
  for (const Case& c :
       {Case{L"PluginSetup.exe silence", L"silence", true},
        Case{L"\"C:\\a b\\PluginSetup.exe\"   silence  ", L"  silence  ", true},
        Case{L"\"C:\\a b\\PluginSetup.exe\" Silence", L"Silence", false},
        Case{L"PluginSetup.exe", L"", false}, Case{L"\"PluginSetup.exe\"", L"", false},
        Case{L"PluginSetup.exe silence x", L"silence x", false},
        Case{L"PluginSetup.exe\tsilence", L"silence", true},
        // A quoted name followed at once by the argument.
        Case{L"\"D:\\pkg\\PluginSetup.exe\"silence", L"silence", true}}) {
    const std::wstring arguments = argumentText(c.commandLine);
    EXPECT_EQ(arguments, c.arguments) << narrow(c.commandLine, CP_UTF8);
    EXPECT_EQ(isSilent(arguments), c.silent) << narrow(c.commandLine, CP_UTF8);
  }
}

// "uninstall" counts only as the lower-case first word, and after it "silence" and "purge" may
// come in either order. With any other first word the action is install, so "silence uninstall" is
// neither silent nor an uninstall. An unknown word after "uninstall" makes the action unknown,
// though a "silence" before that word is still recorded.
TEST(SetupCommandTest, UninstallTakesSilenceAndPurgeInAnyOrder) {
  using Action = SetupCommand::Action;
  struct Case {
    const wchar_t* arguments;
    Action action;
    bool silent;
    bool purge;
  };
  for (const Case& c : {Case{L"", Action::kInstall, false, false},
                        Case{L" silence ", Action::kInstall, true, false},
                        Case{L"silence uninstall", Action::kInstall, false, false},
                        Case{L"uninstall", Action::kUninstall, false, false},
                        Case{L"  uninstall\tsilence ", Action::kUninstall, true, false},
                        Case{L"uninstall purge silence", Action::kUninstall, true, true},
                        Case{L"uninstall purge", Action::kUninstall, false, true},
                        Case{L"Uninstall", Action::kInstall, false, false},
                        Case{L"uninstall silent", Action::kUnknown, false, false},
                        Case{L"uninstall silence now", Action::kUnknown, true, false}}) {
    const SetupCommand command = parseSetupCommand(c.arguments);
    EXPECT_EQ(command.action, c.action) << narrow(c.arguments, CP_UTF8);
    EXPECT_EQ(command.silent, c.silent) << narrow(c.arguments, CP_UTF8);
    EXPECT_EQ(command.purge, c.purge) << narrow(c.arguments, CP_UTF8);
  }
}

TEST(FoldersTest, DriveRootOfDrivesAndShares) {
  struct Case {
    const wchar_t* folder;
    const wchar_t* root;
  };
  for (const Case& c : {Case{L"D:", L"D:\\"}, Case{L"D:\\pkg\\安装包", L"D:\\"},
                        Case{L"\\\\server\\share", L"\\\\server\\share\\"},
                        Case{L"\\\\server\\share\\pkg", L"\\\\server\\share\\"},
                        Case{L"\\\\server", L""}, Case{L"pkg", L""}, Case{L"", L""}}) {
    EXPECT_EQ(driveRoot(c.folder), c.root) << narrow(c.folder, CP_UTF8);
  }
}

using CopyTest = SetupFolder;

// copyReplacing must fail without touching the target both when the source is missing and when the
// target is held without sharing. Once the handle is closed, the same copy succeeds and replaces
// the content.
TEST_F(CopyTest, ReplacesTheTargetOrLeavesItWhole) {
  writeFile(path(L"new.dll"), "new content");
  writeFile(path(L"target.dll"), "old content");
  EXPECT_FALSE(copyReplacing(path(L"missing.dll"), path(L"target.dll")));
  EXPECT_EQ(readFile(path(L"target.dll")), "old content");
  {
    // A browser holds the plug-in open without sharing.
    HANDLE held = CreateFileW(path(L"target.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(copyReplacing(path(L"new.dll"), path(L"target.dll")));
    CloseHandle(held);
  }
  EXPECT_EQ(readFile(path(L"target.dll")), "old content");
  EXPECT_TRUE(copyReplacing(path(L"new.dll"), path(L"target.dll")));
  EXPECT_EQ(readFile(path(L"target.dll")), "new content");
  // No temporary file stays behind.
  EXPECT_EQ(files(), (std::vector<std::wstring>{L"new.dll", L"target.dll"}));
}

// SQLite for the tests' own stores: the library the setup loads, loaded the same way.
class TestSqlite {
 public:
  // The build supplies the library path as a narrow string literal, and the adjacent L"" makes the
  // joined literal wide. Each entry point is looked up by name and cast through void* to its
  // function pointer type.
  TestSqlite() : library_(LoadLibraryW(L"" OFC_TEST_SQLITE_DLL)) {
    open_ =
        reinterpret_cast<Open>(reinterpret_cast<void*>(GetProcAddress(library_, "sqlite3_open")));
    exec_ =
        reinterpret_cast<Exec>(reinterpret_cast<void*>(GetProcAddress(library_, "sqlite3_exec")));
    close_ =
        reinterpret_cast<Close>(reinterpret_cast<void*>(GetProcAddress(library_, "sqlite3_close")));
  }
  ~TestSqlite() { FreeLibrary(library_); }
  // The constructor does not check its lookups, so the tests assert this before they open a
  // connection.
  bool loaded() const { return open_ && exec_ && close_; }

  // An open connection, closed with the object.
  class Connection {
   public:
    // sqlite3_open takes a UTF-8 file name, hence the conversion, which lets the Chinese folder
    // name through.
    Connection(const TestSqlite& sqlite, const std::wstring& path) : sqlite_(sqlite) {
      sqlite_.open_(narrow(path, CP_UTF8).c_str(), &database_);
    }
    ~Connection() { sqlite_.close_(database_); }
    // Runs every statement of the text in order and returns SQLite's result code, 0 on success.
    // The tests chain several statements with semicolons.
    int exec(const std::string& sql) const {
      return sqlite_.exec_(database_, sql.c_str(), nullptr, nullptr, nullptr);
    }
    // The rows of a query, one text a row, columns joined by '|'.
    std::vector<std::string> rows(const std::string& sql) const {
      std::vector<std::string> found;
      // The captureless lambda converts to the plain callback pointer that Exec expects. `found`
      // reaches it as the void* argument, and each row is appended with NULL values spelled
      // "NULL".
      sqlite_.exec_(
          database_, sql.c_str(),
          [](void* into, int columns, char** values, char**) {
            std::string row;
            for (int i = 0; i < columns; ++i)
              row += std::string(i ? "|" : "") + (values[i] ? values[i] : "NULL");
            static_cast<std::vector<std::string>*>(into)->push_back(row);
            return 0;
          },
          &found, nullptr);
      return found;
    }

   private:
    // Each call goes through this TestSqlite's function pointers, so the TestSqlite must outlive
    // every Connection; the tests declare it first.
    const TestSqlite& sqlite_;
    void* database_ = nullptr;
  };

 private:
  using Open = int (*)(const char*, void**);
  using Exec = int (*)(void*, const char*, int (*)(void*, int, char**, char**), void*, char**);
  using Close = int (*)(void*);
  HMODULE library_;
  Open open_ = nullptr;
  Exec exec_ = nullptr;
  Close close_ = nullptr;
};

// Paths from the build, widened as in TestSqlite: the store the setup ships and the SQLite library
// it loads.
const std::wstring kShippedStore = L"" OFC_TEST_DIST_DB;
const std::wstring kSqliteLibrary = L"" OFC_TEST_SQLITE_DLL;

// The tables of an earlier release, spelled its own way: no comments, other spacing and case.
const char kOtherSpelling[] =
    "create table OFFLINE_CACHE(id integer primary key autoincrement,key text,value text,"
    "domain text,timeout text,hasext integer default 0,issession integer);"
    "create table offline_cache_ext(parentid integer,value text);"
    "create   table domain_stamp ( domain text , timestamp text );"
    "create index offline_cache_item on offline_cache(key,domain,issession);"
    "create index offline_cache_ext_parent on offline_cache_ext(parentid);";
// One session item of a.com, one local item with an empty domain, an extension row for item 1 and
// a stamp for a.com. A kept store must still return these rows.
const char kItems[] =
    "insert into offline_cache(key,value,domain,timeout,issession) values"
    "('k1','v1','a.com','2026-12-12 09:00:00',1),('k2','v2','','2026-12-12 10:00:00',0);"
    "insert into offline_cache_ext values(1,'piece');"
    "insert into domain_stamp values('a.com','2026-12-12 09:00:00');";
// Ordered by id, so that the rows read before and after judging compare position by position.
const char kAllItems[] =
    "select key, value, domain, timeout, hasext, issession from offline_cache order by id";

using DatabaseTest = SetupFolder;

// Every store that holds what the statements need is kept with its items, however its schema is
// spelled, and gains the tables and indexes of the shipped store that it lacks; a file that is
// not a database, fails the integrity check or lacks a column is to be set aside.
TEST_F(DatabaseTest, KeepsEveryStoreThatIsNotProvenDamaged) {
  TestSqlite sqlite;
  ASSERT_TRUE(sqlite.loaded());
  std::string damaged = readFile(kShippedStore);
  // Requires the shipped store to be larger than 4096 bytes, so the overwrite below covers far
  // more than its first 100 bytes.
  ASSERT_GT(damaged.size(), 4096u);
  // A damaged page: the header survives, the rest does not.
  for (size_t i = 100; i < damaged.size(); ++i) damaged[i] = static_cast<char>(i * 7);
  // `content` is written first. An empty content makes a zero-length file, which SQLite opens as
  // an empty database for the statements to fill.
  struct Case {
    const char* name;
    std::string content;  // the file as written, or empty for one made by the statements
    std::string statements;
    StoreVerdict verdict;
  };
  // Only a missing column or unreadable content makes a store damaged. A missing index, no tables
  // at all or an extra table still leave it kept.
  const Case cases[] = {
      {"shipped", readFile(kShippedStore), kItems, StoreVerdict::kKept},
      {"other spelling, lacking an index", "", std::string(kOtherSpelling) + kItems,
       StoreVerdict::kKept},
      {"no tables at all", "", "", StoreVerdict::kKept},
      {"a foreign table beside them", "", "create table items(k, v);", StoreVerdict::kKept},
      {"items without hasext", "",
       "create table offline_cache(id integer primary key, key, value, domain, timeout, "
       "issession);",
       StoreVerdict::kDamaged},
      {"not a database", std::string(4096, 'x'), "", StoreVerdict::kDamaged},
      {"a damaged page", damaged, "", StoreVerdict::kDamaged},
  };
  for (const Case& c : cases) {
    // Each case starts from a freshly written file, so nothing of the previous case's store
    // remains.
    const std::wstring store = path(L"ofcache.db");
    DeleteFileW(store.c_str());
    writeFile(store, c.content);
    std::vector<std::string> items;
    // The connection lives only in this block, so it is closed before the judge opens the store.
    // The items are read first so that they can be compared afterwards.
    if (!c.statements.empty()) {
      const TestSqlite::Connection connection(sqlite, store);
      ASSERT_EQ(connection.exec(c.statements), 0) << c.name;
      items = connection.rows(kAllItems);
    }
    // A store judged damaged must stay byte for byte as it was, since it is to be set aside, not
    // repaired.
    const std::string before = readFile(store);
    EXPECT_EQ(judgeInstalledStore(store, kShippedStore, kSqliteLibrary), c.verdict) << c.name;
    if (c.verdict != StoreVerdict::kKept) {
      EXPECT_EQ(readFile(store), before) << c.name << ": a store to set aside was changed";
      continue;
    }
    // A kept store must still hold the same items, pass the integrity check and contain every
    // named table and index of the shipped store.
    const TestSqlite::Connection connection(sqlite, store);
    EXPECT_EQ(connection.rows(kAllItems), items) << c.name;
    EXPECT_EQ(connection.rows("pragma integrity_check"), std::vector<std::string>{"ok"}) << c.name;
    // Every table and index of the shipped store, by name, and the shipped statement for each
    // that was made.
    const TestSqlite::Connection shipped(sqlite, kShippedStore);
    // Names starting with sqlite are SQLite's own, and rows with null sql are automatic indexes,
    // so only the shipped store's declared objects are listed. The nocase collation also finds a
    // table spelled OFFLINE_CACHE.
    for (const std::string& name : shipped.rows(
             "select name from sqlite_master where name not like 'sqlite%' and sql is not null")) {
      EXPECT_EQ(connection.rows("select count(*) from sqlite_master where name = '" + name +
                                "' collate nocase"),
                std::vector<std::string>{"1"})
          << c.name << ": " << name;
    }
    // Stores built here by statements that did not declare offline_cache_domain must have gained
    // that index with the shipped store's exact statement text.
    if (c.content.empty() && c.statements.find("offline_cache_domain") == std::string::npos) {
      EXPECT_EQ(
          connection.rows("select sql from sqlite_master where name = 'offline_cache_domain'"),
          shipped.rows("select sql from sqlite_master where name = 'offline_cache_domain'"))
          << c.name;
    }
  }
}

TEST_F(DatabaseTest, KeepsWhatItCannotJudge) {
  TestSqlite sqlite;
  ASSERT_TRUE(sqlite.loaded());
  const std::wstring store = path(L"ofcache.db");
  // Nothing is at the path yet, so the verdict is kMissing; the Connection below then creates the
  // file.
  EXPECT_EQ(judgeInstalledStore(store, kShippedStore, kSqliteLibrary), StoreVerdict::kMissing);
  {
    const TestSqlite::Connection connection(sqlite, store);
    ASSERT_EQ(connection.exec(std::string(kOtherSpelling) + kItems), 0);
  }
  // The bytes after the schema and items are written. The unjudged and busy verdicts below must
  // leave them unchanged.
  const std::string before = readFile(store);
  // Without SQLite nothing can be judged.
  EXPECT_EQ(judgeInstalledStore(store, kShippedStore, path(L"no-sqlite3.dll")),
            StoreVerdict::kUnjudged);
  {
    // Another process writing all through the wait (its lock, as a browser holds it).
    const TestSqlite::Connection writer(sqlite, store);
    ASSERT_EQ(writer.exec("begin exclusive; insert into domain_stamp values('b.com', 'x');"), 0);
    // The writer's lock lasts through the judge's whole wait, so the verdict is kBusy.
    EXPECT_EQ(judgeInstalledStore(store, kShippedStore, kSqliteLibrary), StoreVerdict::kBusy);
    // Rolling back drops the writer's row, so the file returns to the bytes saved before.
    writer.exec("rollback");
  }
  EXPECT_EQ(readFile(store), before);
  // With the lock gone, the same store is judged and kept.
  EXPECT_EQ(judgeInstalledStore(store, kShippedStore, kSqliteLibrary), StoreVerdict::kKept);
  // A store without the tables, and no shipped statements to make them with.
  writeFile(store, "");
  // The empty file lacks the tables, and with no shipped store to take their statements from, the
  // verdict is kUnjudged and the file stays empty.
  EXPECT_EQ(judgeInstalledStore(store, path(L"no-shipped.db"), kSqliteLibrary),
            StoreVerdict::kUnjudged);
  EXPECT_EQ(readFile(store), "");
}

using StoreReplacementTest = SetupFolder;

// The old store and its journal go aside together under a name no earlier copy holds, and
// nothing of them stays beside the new store; a held store is left as it was.
TEST_F(StoreReplacementTest, SetsTheOldStoreAsideWithItsJournalWithoutReplacingAnEarlierOne) {
  writeFile(path(L"shipped.db"), "shipped");
  writeFile(path(L"ofcache.db"), "damaged");
  writeFile(path(L"ofcache.db-journal"), "its journal");
  std::wstring setAside;
  // With no earlier copy, the old store goes aside under the plain .bak name, and its journal
  // follows as .bak-journal, so the pair stays together.
  ASSERT_TRUE(replaceStore(path(L"shipped.db"), path(L"ofcache.db"), setAside));
  EXPECT_EQ(setAside, path(L"ofcache.db.bak"));
  EXPECT_EQ(readFile(path(L"ofcache.db")), "shipped");
  EXPECT_EQ(readFile(path(L"ofcache.db.bak")), "damaged");
  EXPECT_EQ(readFile(path(L"ofcache.db.bak-journal")), "its journal");
  EXPECT_EQ(GetFileAttributesW(path(L"ofcache.db-journal").c_str()), INVALID_FILE_ATTRIBUTES);

  // The next copies take the next free names; a name whose journal alone is left counts as taken.
  writeFile(path(L"ofcache.db.bak.3-journal"), "a journal left alone");
  // After .bak, the name .bak.2 is free. .bak.3 counts as taken because its journal exists, so the
  // next copy goes to .bak.4. Each store holds its expected name as content, which shows which
  // file went where.
  for (const wchar_t* name : {L"ofcache.db.bak.2", L"ofcache.db.bak.4"}) {
    writeFile(path(L"ofcache.db"), narrow(name, CP_UTF8));
    ASSERT_TRUE(replaceStore(path(L"shipped.db"), path(L"ofcache.db"), setAside));
    EXPECT_EQ(setAside, path(name));
    EXPECT_EQ(readFile(path(name)), narrow(name, CP_UTF8));
  }
  // The earlier copy and its journal are untouched by the later replacements.
  EXPECT_EQ(readFile(path(L"ofcache.db.bak")), "damaged");
  EXPECT_EQ(readFile(path(L"ofcache.db.bak-journal")), "its journal");

  writeFile(path(L"ofcache.db"), "in use");
  writeFile(path(L"ofcache.db-journal"), "live journal");
  // Opening the store with read sharing only blocks the move, so replaceStore must fail and leave
  // the store and its journal as they were.
  HANDLE held = CreateFileW(path(L"ofcache.db").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(replaceStore(path(L"shipped.db"), path(L"ofcache.db"), setAside));
  CloseHandle(held);
  EXPECT_EQ(readFile(path(L"ofcache.db")), "in use");
  EXPECT_EQ(readFile(path(L"ofcache.db-journal")), "live journal");

  // A journal whose store is gone is not rolled into the new one.
  DeleteFileW(path(L"ofcache.db").c_str());
  // The journal from the step before remains without its store. replaceStore still succeeds,
  // reports an empty set-aside name because no store existed, and removes that journal.
  ASSERT_TRUE(replaceStore(path(L"shipped.db"), path(L"ofcache.db"), setAside));
  EXPECT_EQ(setAside, L"");
  EXPECT_EQ(readFile(path(L"ofcache.db")), "shipped");
  EXPECT_EQ(GetFileAttributesW(path(L"ofcache.db-journal").c_str()), INVALID_FILE_ATTRIBUTES);

  // The final folder holds the new store, three set-aside copies, the journal of .bak, the lone
  // .bak.3 journal and the shipped file.
  EXPECT_EQ(files(),
            (std::vector<std::wstring>{L"ofcache.db", L"ofcache.db.bak", L"ofcache.db.bak-journal",
                                       L"ofcache.db.bak.2", L"ofcache.db.bak.3-journal",
                                       L"ofcache.db.bak.4", L"shipped.db"}));
}

using SettingsMergeTest = SetupFolder;

// The shipped keys win, the user's own keys and sections stay; with no user file the shipped
// one is copied; without a shipped file the user's stays as it was.
TEST_F(SettingsMergeTest, ShippedKeysWinAndTheUsersOwnStay) {
  const std::wstring shipped = path(L"shipped.ini");
  const std::wstring user = path(L"ofcache.ini");
  // The shipped file has a comment line. The user's file spells one section [LOG], has sections
  // and keys of its own, and holds text in code page 936 bytes.
  writeFile(shipped,
            "[webcontrols]\r\nstatus=0\r\n[log]\r\n; level=info for the helpdesk\r\nlevel=error\r\n"
            "[vendor]\r\nnew=" +
                narrow(L"新的", 936) + "\r\n");
  writeFile(user,
            "[webcontrols]\r\nstatus=2\r\n[sitelock]\r\nallow=*.example.com;portal.example.cn\r\n"
            "bindDomain=1\r\n[LOG]\r\nlevel=info\r\nkeep=" +
                narrow(L"用户的", 936) + "\r\n");
  ASSERT_TRUE(mergeSettings(shipped, user));
  const Ini_Helper ini;
  struct Expected {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* value;
  };
  // Shipped values replace the user's: status 0 over 2 and level error over info. Keys and
  // sections only the user has stay, and the shipped [vendor] section is added.
  for (const Expected& e :
       {Expected{L"webcontrols", L"status", L"0"},
        Expected{L"sitelock", L"allow", L"*.example.com;portal.example.cn"},
        Expected{L"sitelock", L"bindDomain", L"1"}, Expected{L"log", L"level", L"error"},
        Expected{L"log", L"keep", L"用户的"}, Expected{L"vendor", L"new", L"新的"}}) {
    EXPECT_EQ(ini.ReadString(e.section, e.key, user), e.value)
        << narrow(e.section, CP_UTF8) << "/" << narrow(e.key, CP_UTF8);
  }
  std::vector<std::wstring> sections;
  // Four sections: webcontrols, sitelock, log and vendor. [LOG] and [log] must have merged into
  // one section.
  EXPECT_EQ(ini.ReadSections(user, sections), 4);
  // The shipped file's comment line is not carried over.
  EXPECT_EQ(readFile(user).find("; level"), std::string::npos);

  const std::string merged = readFile(user);
  DeleteFileW(shipped.c_str());
  // Without a shipped file the merge reports false and leaves the user's file byte for byte as
  // merged.
  EXPECT_FALSE(mergeSettings(shipped, user));
  EXPECT_EQ(readFile(user), merged);

  writeFile(shipped, "[webcontrols]\r\nstatus=0\r\n");
  DeleteFileW(user.c_str());
  // With no user file, the shipped file is copied exactly.
  ASSERT_TRUE(mergeSettings(shipped, user));
  EXPECT_EQ(readFile(user), "[webcontrols]\r\nstatus=0\r\n");
  // No temporary file stays behind.
  EXPECT_EQ(files(), (std::vector<std::wstring>{L"ofcache.ini", L"shipped.ini"}));
}

}  // namespace
}  // namespace setup
