// The script host as a driver sees it: a separate process that answers each JSON line at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "test_support.h"

namespace ofc::test {
namespace {

using Json = nlohmann::json;

// One running `ofcache` with pipes to its standard input and output.
class HostProcess {
 public:
  // Makes two pipes and forks. The child puts the read end of one on standard input and the write
  // end of the other on standard output, then runs the ofcache binary. argv is built from copies
  // because execv takes non-const char pointers, and it ends in nullptr. A failed execv exits with
  // 127, which finish then reports.
  explicit HostProcess(const std::vector<std::string>& args) {
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) ADD_FAILURE() << "pipe failed";
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      // The child must close the parent's write end of its input pipe. While any copy of it stays
      // open, the host never sees end of file on standard input.
      close(toChild[1]);
      close(fromChild[0]);
      std::vector<char*> argv;
      std::string binary = OFCACHE_BINARY;
      argv.push_back(binary.data());
      std::vector<std::string> copies = args;
      for (std::string& arg : copies) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
    // The parent closes the child's ends so that output_ reaches end of file once the host closes
    // its standard output. It wraps its own ends in stdio streams for line-wise reading and
    // writing.
    close(toChild[0]);
    close(fromChild[1]);
    input_ = fdopen(toChild[1], "w");
    output_ = fdopen(fromChild[0], "r");
  }

  // The destructor closes the pipes and reaps the child even when a test never calls finish.
  ~HostProcess() { finish(); }

  // Sends one line and waits for its answer.
  Json call(const std::string& line) {
    // The flush is needed because the host answers line by line. Without it the line could stay in
    // the stdio buffer while fgetc below blocks waiting for an answer.
    std::fputs((line + "\n").c_str(), input_);
    std::fflush(input_);
    std::string answer;
    int c;
    while ((c = std::fgetc(output_)) != EOF && c != '\n') answer += static_cast<char>(c);
    // End of file before any character, or a blank line, gives an empty answer. It is reported as
    // a failure and a null Json is returned rather than calling parse on an empty string.
    if (answer.empty()) {
      ADD_FAILURE() << "no answer to " << line;
      return Json();
    }
    return Json::parse(answer);
  }

  // Everything the host writes to standard output until it closes it.
  std::string readAll() {
    // End of file arrives only when the host closes standard output, normally by exiting. So this
    // suits commands that print and quit, such as help, check and list.
    std::string text;
    int c;
    while ((c = std::fgetc(output_)) != EOF) text += static_cast<char>(c);
    return text;
  }

  // Closes standard input and waits: the exit status.
  int finish() {
    // finish sets pid_ to 0, so a second call, including the destructor's, returns the stored
    // status without closing the streams again.
    if (pid_ <= 0) return exitStatus_;
    // Closing input_ gives the host end of file on standard input, which ends a run session.
    // waitpid then collects its status.
    std::fclose(input_);
    std::fclose(output_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    // A host ended by a signal is reported as 128, apart from the statuses 0, 1 and 2 the tests
    // expect.
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    return exitStatus_;
  }

 private:
  pid_t pid_ = 0;
  int exitStatus_ = 0;
  FILE* input_ = nullptr;
  FILE* output_ = nullptr;
};

// Runs a command that needs no input: finish closes standard input at once and returns the exit
// status.
int runHost(const std::vector<std::string>& args) {
  HostProcess host(args);
  return host.finish();
}

class HostProcessTest : public ::testing::Test {
 protected:
  // Each test starts from a store made by init, and run() points every session at it.
  void SetUp() override { ASSERT_EQ(runHost({"init", store()}), 0); }
  std::string store() const { return folder_.path() + "store"; }
  // The first stamp row of the store, as the column expression shows it.
  std::string firstStamp(const std::string& expression) const {
    // Opens the database directly and selects the given expression from domain_stamp. It returns
    // the first row's first column, or an empty string when there is no row or the value is null.
    Connection connection;
    EXPECT_TRUE(connection.open(store() + "/ofcache.db"));
    Rows rows;
    EXPECT_EQ(connection.query("select " + expression + " from domain_stamp", rows), 0);
    return rows.empty() ? std::string() : rows[0].at(0).value_or("");
  }
  std::vector<std::string> run(std::vector<std::string> extra) const {
    std::vector<std::string> args = {"run", "--store", store()};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  TempFolder folder_;
};

// Asking for help is no mistake: the usage on standard output and exit status 0; a command the
// host does not know still fails.
TEST(HostHelpTest, HelpPrintsTheUsage) {
  for (const char* ask : {"help", "--help"}) {
    SCOPED_TRACE(ask);
    HostProcess host({ask});
    const std::string usage = host.readAll();
    // An rfind starting at position 0 only matches at the very start, so this checks that the
    // usage is a prefix of the output.
    EXPECT_EQ(usage.rfind("usage: ofcache", 0), 0u) << usage;
    EXPECT_NE(usage.find("ofcache run"), std::string::npos) << usage;
    EXPECT_EQ(host.finish(), 0);
  }
  // A misspelled command is still a usage error with status 2, unlike help.
  EXPECT_EQ(runHost({"hepl"}), 2);
}

// The load commands take only their own options, numbers only as whole numbers: anything else is
// a usage error (status 2) before any process starts, never a silent default.
TEST_F(HostProcessTest, LoadCommandsRefuseUnknownOptionsAndBadNumbers) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"stress", "--store", store(), "--processes", "many"},
           {"stress", "--store", store(), "--seconds", "-1"},
           {"stress", "--store", store(), "--seconds", "1.5"},
           {"stress", "--store", store(), "--flavours", "browser"},
           {"stress", "--store", store(), "--kills", "3"},
           {"stress", "--store", store(), "--bogus", "1"},
           {"crash", "--store", store(), "--max-ms", "99999999999999999999"},
           {"crash", "--store", store(), "--flavour", "mixed"},
           {"crash", "--processes", "2"},
       }) {
    // Every case here ends with the offending option and its value, so the trace names the command
    // and those two words.
    SCOPED_TRACE(args[0] + " " + args[args.size() - 2] + " " + args.back());
    EXPECT_EQ(runHost(args), 2);
  }
}

TEST_F(HostProcessTest, InitRefusesAnExistingDatabase) {
  EXPECT_TRUE(std::filesystem::exists(store() + "/ofcache.db"));
  // SetUp has already run init on this folder, so a second init finds the database and must fail.
  EXPECT_NE(runHost({"init", store()}), 0);
}

TEST_F(HostProcessTest, ActiveXSessionAnswersEachLine) {
  HostProcess host(run({"--domain", "example.com"}));
  // The value holds a quote and non-ASCII text, checking that both survive the JSON line and the
  // store. setItem answers 1 and containsKey answers -1 for a present key.
  const Json set = host.call(R"(["setItem", "k", "值'1", false])");
  EXPECT_EQ(set, Json::parse(R"({"ok": true, "result": 1, "lastErr": "", "notices": []})"));
  EXPECT_EQ(host.call(R"(["getItem", "k", false])")["result"], "值'1");
  EXPECT_EQ(host.call(R"(["containsKey", "k", false])")["result"], -1);

  const Json missing = host.call(R"(["getItem", "other", false])");
  EXPECT_EQ(missing["result"], "");
  EXPECT_EQ(missing["lastErr"], "查询表项不存在。");
  EXPECT_EQ(missing["notices"], Json::array());

  // This session returns GetActiveVersion as the string "101", while the npapi session below
  // returns the number 101.
  EXPECT_EQ(host.call(R"(["GetActiveVersion"])")["result"], "101");
  EXPECT_EQ(host.call(R"(["alertMsg"])")["result"], nullptr);
  EXPECT_EQ(host.call(R"(["getPluginLastErr", true])")["result"], "控件更新检测中，请稍候");
  EXPECT_EQ(host.call(R"(["getPluginLastErr", false])")["result"], "");
}

TEST_F(HostProcessTest, BadLinesAreAnsweredAndTheHostGoesOn) {
  HostProcess host(run({"--domain", "example.com"}));
  // Malformed JSON, an object instead of an array, an empty array, an unknown directive and
  // #advance in a session started without --clock each get ok false with an error. The host keeps
  // reading lines.
  for (const char* line :
       {"not json", R"({"setItem": 1})", "[]", R"(["#nonsense"])", R"(["#advance", 5])"}) {
    const Json answer = host.call(line);
    EXPECT_EQ(answer["ok"], false) << line;
    EXPECT_TRUE(answer.contains("error")) << line;
  }
  // Calls the object refuses fail toward the host, with the usual fields.
  const Json unknown = host.call(R"(["noSuchMethod"])");
  EXPECT_EQ(unknown["ok"], false);
  EXPECT_EQ(host.call(R"(["setItem", "k"])")["ok"], false);
  // The session is still usable after every bad line: a well-formed setItem succeeds.
  EXPECT_EQ(host.call(R"(["setItem", "k", "v", false])")["result"], 1);
}

TEST_F(HostProcessTest, DirectivesMoveTheClockAndWriteTheUpdateState) {
  // The clock starts 30 seconds before the end of a leap day. Advancing by exactly the 30 given to
  // setLocalItem lands on 2024-03-01 00:00:00, and the item already reads as expired there.
  HostProcess host(run({"--domain", "example.com", "--clock", "2024-02-29 23:59:30"}));
  EXPECT_EQ(host.call(R"(["setLocalItem", "d", "v", false, 30])")["result"], 1);
  EXPECT_EQ(host.call(R"(["getLocalItem", "d", false])")["result"], "v");
  EXPECT_EQ(host.call(R"(["#advance", 30])")["ok"], true);
  const Json expired = host.call(R"(["getLocalItem", "d", false])");
  EXPECT_EQ(expired["result"], "");
  EXPECT_EQ(expired["lastErr"], "操作超时……");

  // After #status 5, setItem answers 0 with a refusal in lastErr and getPluginAvailable answers 0.
  EXPECT_EQ(host.call(R"(["#status", 5])")["ok"], true);
  const Json blocked = host.call(R"(["setItem", "k", "v", false])");
  EXPECT_EQ(blocked["result"], 0);
  EXPECT_EQ(blocked["lastErr"], "更新被拒绝，无法正常使用");
  EXPECT_EQ(host.call(R"(["getPluginAvailable"])")["result"], 0);

  EXPECT_EQ(host.call(R"(["#get", "DoMain"])")["result"], "example.com");
  EXPECT_EQ(host.call(R"(["#set", "DoMain", "other.org"])")["ok"], true);
  EXPECT_EQ(host.call(R"(["#get", "DoMain"])")["result"], "other.org");
}

// The clock stays within the years a stamp's four digits can hold: a move beyond them is a bad
// line that leaves the clock where it was, while a move to the first or last second is taken.
TEST_F(HostProcessTest, AdvanceKeepsTheClockBetween1601And9999) {
  // start and last are seconds on the file-time scale. last - start + 1 overshoots 9999-12-31
  // 23:59:59 by one second, and -start - 1 falls one second before 1601-01-01 00:00:00. The first
  // three strings are the int64 limits and the uint64 maximum.
  const auto stamp = [this] { return firstStamp("timestamp"); };
  HostProcess host(run({"--domain", "example.com", "--clock", "2024-02-29 23:59:30"}));
  EXPECT_EQ(host.call(R"(["#heartbeat"])")["result"], 1);
  EXPECT_EQ(stamp(), "2024-02-29 23:59:30");
  const int64_t start = toFileTime(LocalTime{2024, 2, 29, 23, 59, 30}) / kTicksPerSecond;
  const int64_t last = toFileTime(LocalTime{9999, 12, 31, 23, 59, 59}) / kTicksPerSecond;
  for (const std::string& seconds :
       {std::string("9223372036854775807"), std::string("-9223372036854775808"),
        std::string("18446744073709551615"), std::to_string(last - start + 1),
        std::to_string(-start - 1)}) {
    const Json answer = host.call(R"(["#advance", )" + seconds + "]");
    EXPECT_EQ(answer["ok"], false) << seconds;
    EXPECT_TRUE(answer.contains("error")) << seconds;
  }
  // A move of exactly last - start lands on the last second and is taken. Moving back by last from
  // there gives file time 0, which the stamp shows as 1601-01-01 00:00:00.
  EXPECT_EQ(host.call(R"(["#advance", )" + std::to_string(last - start) + "]")["ok"], true);
  EXPECT_EQ(host.call(R"(["#heartbeat"])")["ok"], true);
  EXPECT_EQ(stamp(), "9999-12-31 23:59:59");
  EXPECT_EQ(host.call(R"(["#advance", )" + std::to_string(-last) + "]")["ok"], true);
  EXPECT_EQ(host.call(R"(["#heartbeat"])")["ok"], true);
  EXPECT_EQ(stamp(), "1601-01-01 00:00:00");
}

TEST_F(HostProcessTest, HeartbeatDirectiveWaitsForTheNextStampWrite) {
  const auto stamp = [this] { return firstStamp("domain || ' ' || timestamp"); };
  HostProcess host(run({"--domain", "example.com", "--clock", "2024-02-29 23:59:30"}));
  // #heartbeat answers 1, then 2 after the move. 23:59:30 plus 180 seconds crosses the leap day
  // into 2024-03-01 00:02:30.
  EXPECT_EQ(host.call(R"(["#heartbeat"])")["result"], 1);
  EXPECT_EQ(stamp(), "example.com 2024-02-29 23:59:30");
  host.call(R"(["#advance", 180])");
  EXPECT_EQ(host.call(R"(["#heartbeat"])")["result"], 2);
  EXPECT_EQ(stamp(), "example.com 2024-03-01 00:02:30");

  // The plug-in keeps its domain's stamp too; an object without a domain keeps none.
  HostProcess npapi(run({"--flavour", "npapi", "--domain", "example.com"}));
  EXPECT_EQ(npapi.call(R"(["#heartbeat"])")["result"], 1);
  HostProcess noDomain(run({"--flavour", "npapi"}));
  EXPECT_EQ(noDomain.call(R"(["#heartbeat"])")["ok"], false);
}

TEST_F(HostProcessTest, WithoutAWindowTheControlHasNoStore) {
  // With --no-window, setItem answers 0 with a message until RunPlugin is called with the domain.
  // RunPlugin answers -1, and setItem then succeeds.
  HostProcess host(run({"--no-window", "--domain", "example.com"}));
  const Json set = host.call(R"(["setItem", "k", "v", false])");
  EXPECT_EQ(set["result"], 0);
  EXPECT_NE(set["lastErr"], "");
  // RunPlugin activates it.
  EXPECT_EQ(host.call(R"(["RunPlugin", "example.com"])")["result"], -1);
  EXPECT_EQ(host.call(R"(["setItem", "k", "v", false])")["result"], 1);
}

TEST_F(HostProcessTest, NpapiShowsNoticesAndAnswersInScriptTypes) {
  {
    // The braces end the control's session, so its process has exited before the plug-in session
    // reads the shared item.
    HostProcess activeX(run({"--domain", "example.com"}));
    EXPECT_EQ(activeX.call(R"(["setItem", "shared", "from the control", false])")["result"], 1);
  }
  HostProcess host(run({"--flavour", "npapi", "--domain", "example.com"}));
  EXPECT_EQ(host.call(R"(["getItem", "shared"])")["result"], "from the control");
  EXPECT_EQ(host.call(R"(["setItem", "k", "v"])")["result"], true);
  // On npapi, removeItem of a missing key answers false and adds a notice pair, message then
  // title. lastErr holds the same message.
  const Json missing = host.call(R"(["removeItem", "missing"])");
  EXPECT_EQ(missing["result"], false);
  EXPECT_EQ(missing["notices"], Json::parse(R"([["查询表项不存在。", "温馨提示"]])"));
  EXPECT_EQ(missing["lastErr"], "查询表项不存在。");
  EXPECT_EQ(host.call(R"(["GetActiveVersion"])")["result"], 101);
  EXPECT_EQ(host.call(R"(["alertMsg"])")["ok"], false);
  EXPECT_EQ(host.call(R"(["getItem", "k", "x"])")["result"], nullptr);
  EXPECT_EQ(host.call(R"(["#get", "DoMain"])")["result"], 100);
  EXPECT_EQ(host.call(R"(["#set", "DoMain", "other.org"])")["ok"], true);
  // After #set changes DoMain to other.org, the item set while DoMain was example.com is not
  // found.
  EXPECT_EQ(host.call(R"(["containsKey", "k", false])")["result"], false);
}

// The code page the host plays decides how a value is kept, never what comes back: text it holds
// as narrow text in it, anything else whole in the Unicode form (a blob).
TEST_F(HostProcessTest, CodePageDecidesHowAValueIsKeptNotWhatComesBack) {
  struct Case {
    const char* codePage;
    const char* value;
    const char* storedAs;  // typeof(value)
  };
  // Each value either fits the code page and is stored as text, or is stored as a blob. getItem
  // gives back the same value in both cases.
  for (const Case& c : {Case{"936", "中文", "text"}, Case{"936", "中文ก", "blob"},
                        Case{"1252", "café", "text"}, Case{"1252", "café中", "blob"},
                        Case{"437", "naïve ✓", "blob"}, Case{"437", "naïve", "text"}}) {
    SCOPED_TRACE(std::string(c.codePage) + " " + c.value);
    {
      HostProcess host(run({"--domain", "example.com", "--codepage", c.codePage}));
      // The line is built with Json::array so the non-ASCII value is encoded properly as JSON.
      EXPECT_EQ(host.call(Json::array({"setItem", "k", c.value, false}).dump())["result"], 1);
      EXPECT_EQ(host.call(R"(["getItem", "k", false])")["result"], c.value);
    }
    Connection connection;
    ASSERT_TRUE(connection.open(store() + "/ofcache.db"));
    Rows rows;
    // typeof is SQLite's storage class of the column, here "text" or "blob".
    ASSERT_EQ(connection.query("select typeof(value) from offline_cache where key='k'", rows), 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at(0), std::string(c.storedAs));
  }
}

// The helpdesk commands as the helpdesk runs them: the report and the listing on standard
// output, and the exit status that says healthy, damaged or no verdict.
TEST_F(HostProcessTest, CheckAndListAnswerWithTheirExitStatus) {
  {
    // The value holds a tab, which the listing below must show as an escape inside the quoted
    // value.
    HostProcess host(run({"--domain", "example.com"}));
    EXPECT_EQ(host.call(R"(["setItem", "k", "值\t1", false])")["result"], 1);
  }
  // A folder whose ofcache.db holds plain text, so check reports damage and list gives status 1.
  const std::string notADatabase = folder_.path() + "notes";
  std::filesystem::create_directories(notADatabase);
  std::FILE* file = std::fopen((notADatabase + "/ofcache.db").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("a page of notes, not a database\n", file);
  std::fclose(file);

  // Status 0 means healthy, 1 damaged and 2 no verdict: a missing store folder, or list given an
  // option it refuses. printed is only the tail of the output; an empty tail means nothing at all
  // may be printed.
  const struct {
    std::vector<std::string> args;
    int status;
    const char* printed;  // the end of standard output
  } cases[] = {
      {{"check", "--store", store()}, 0, "result: healthy\n"},
      {{"list", "--store", store(), "--values"},
       0,
       "\"example.com\"\t\"k\"\tsession\t4\tnone\t\"值\\t1\"\n"},
      {{"check", "--store", notADatabase}, 1, "result: damaged: SQLite database\n"},
      {{"list", "--store", notADatabase}, 1, ""},
      {{"check", "--store", folder_.path() + "nowhere"}, 2, ""},
      {{"list", "--store", store(), "--flavour", "npapi"}, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    HostProcess host(c.args);
    const std::string printed = host.readAll();
    EXPECT_EQ(host.finish(), c.status) << printed;
    const std::string end = c.printed;
    // This keeps the substr below within range when the output is shorter than the expected tail.
    ASSERT_GE(printed.size(), end.size()) << printed;
    EXPECT_EQ(printed.substr(printed.size() - end.size()), end) << printed;
    if (end.empty()) {
      EXPECT_EQ(printed, "");
    }
  }

  HostProcess help({"help"});
  const std::string usage = help.readAll();
  // The usage must spell out the options each helpdesk command takes.
  EXPECT_NE(usage.find("ofcache check [--store DIR]"), std::string::npos) << usage;
  EXPECT_NE(usage.find("ofcache list [--store DIR] [--domain D] [--values]"), std::string::npos)
      << usage;
  EXPECT_EQ(help.finish(), 0);
}

}  // namespace
}  // namespace ofc::test
