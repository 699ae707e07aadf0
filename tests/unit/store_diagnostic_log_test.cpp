// The diagnostic log: off unless ofcache.ini asks for it; each event at its level, as one whole
// line that starts with its time; never a key or a value; moved aside at 1 MiB; and a log that
// cannot be written changes nothing that script sees.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "log/log_appender.h"
#include "script/control_members.h"
#include "script/npapi_members.h"
#include "script/npapi_methods.h"
#include "store/connection.h"
#include "store/diagnostic_log.h"
#include "test_support.h"

namespace ofc::test {
namespace {

namespace fs = std::filesystem;

std::string fileText(const std::string& path) {
  std::ifstream file(fs::u8path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    result.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "the file ends inside a line";
  return result;
}

// time, process id, flavour, domain, event, figures...
const std::regex kLineShape(
    R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\t\d+\t(activex|npapi)\t[^\t]+\t[a-z-]+(\t[^\t]*)*)");

void writeLogLevel(TestProcess& p, const std::string& level) {
  ASSERT_TRUE(p.process().platform().ini->writeString("log", "level", level,
                                                      p.storeFolder() + "ofcache.ini"));
}

ControlValue callControl(ControlMethods& control, const char* name, const ControlArgs& args) {
  const ControlMember* member = findControlMember(name);
  EXPECT_NE(member, nullptr) << name;
  return member ? member->call(control, args) : ControlValue();
}

ScriptValue callNpapi(NpapiMethods& object, const char* name, const NpapiMethods::Args& args) {
  ScriptValue result;
  object.invoke(name, args, result);
  return result;
}

// Activates the control for a.com and waits out its heartbeat's first stamp write, which would
// otherwise meet the calls that follow on the lock.
void activate(ControlMethods& control) {
  control.setDoMain(u"a.com");
  control.onWindowCreated();
  if (control.heartbeat()) control.heartbeat()->runCycleNow();
}

ScriptValue text(const char* value) {
  return ScriptValue::makeString(value);
}

// What happened in a process, with the log at some level.
struct Session {
  const char* what;
  Flavour flavour;
  std::function<void(TestProcess&)> run;
  std::vector<std::string> loggedAtError;  // texts of lines that level=error and info show
  std::vector<std::string> loggedAtInfo;   // texts of lines only level=info shows
};

std::vector<Session> sessions() {
  return {
      {"a method that failed, and an activation",
       Flavour::activeX(),
       [](TestProcess& p) {
         ControlMethods control(p.process());
         activate(control);
         callControl(control, "containsKey", {std::u16string(u"missing"), false});
       },
       {"\ta.com\tmethod-failed\tcontainsKey\t查询表项不存在。"},
       {"\ta.com\tactivation\twindow-created"}},
      {"a sweep that deleted a stale domain's session items",
       Flavour::npapi(),
       [](TestProcess& p) {
         {
           NpapiMethods first(p.process(), "a.com");
           callNpapi(first, "setItem", {text("one"), text("1")});
           callNpapi(first, "setItem", {text("two"), text("2")});
           callNpapi(first, "setItem", {text("g"), text("3"), ScriptValue::makeBool(true)});
         }
         // The page closed and its stamp went stale.
         p.clock().advance(7 * 60);
         NpapiMethods second(p.process(), "a.com");
       },
       {},
       {"\tnpapi\ta.com\tsweep\tsession-deleted=2\texpired-local-deleted=0\tno-domain-swept=yes\t"
        "no-domain-session-deleted=1\tno-domain-expired-local-deleted=0",
        "\tnpapi\ta.com\tactivation\tscriptable-object"}},
      {"a lock wait that ran out",
       Flavour::activeX(),
       [](TestProcess& p) {
         ControlMethods control(p.process());
         activate(control);
         Connection locker = p.inspect();
         ASSERT_EQ(locker.exec("begin exclusive"), 0);
         callControl(control, "setItem", {std::u16string(u"k"), std::u16string(u"v"), false});
       },
       {"\ta.com\tlock-wait-ran-out\tattempts=", "\twaited-ms=",
        "\ta.com\tmethod-failed\tsetItem\t"},
       {}},
      {"a store that could not be opened",
       Flavour::npapi(),
       [](TestProcess& p) {
         fs::remove(fs::u8path(p.databasePath()));
         fs::create_directory(fs::u8path(p.databasePath()));
         NpapiMethods object(p.process(), "a.com");
       },
       {"\tnpapi\ta.com\tstore-open-failed\tunable to open database file"},
       {}},
      {"a page the site-lock refused",
       Flavour::npapi(),
       [](TestProcess& p) {
         ASSERT_TRUE(p.process().platform().ini->writeString("sitelock", "allow", "a.com",
                                                             p.storeFolder() + "ofcache.ini"));
         NpapiMethods object(p.process(), "a.com",
                             [] { return PageSite::address("http://evil.net/page"); });
         callNpapi(object, "getItem", {text("k")});
       },
       {},
       {"\tnpapi\ta.com\tsite-lock-refused\tevil.net"}},
  };
}

std::string logPath(TestProcess& p) {
  return p.storeFolder() + kLogFileName;
}

TEST(DiagnosticLogTest, EachEventIsLoggedAtItsLevelOnly) {
  for (const Session& session : sessions()) {
    for (const char* level : {"", "error", "info"}) {
      SCOPED_TRACE(std::string(session.what) + ", level=" + level);
      TestProcess p(session.flavour);
      if (*level) writeLogLevel(p, level);
      session.run(p);
      if (!*level) {
        EXPECT_FALSE(fs::exists(fs::u8path(logPath(p)))) << "a log while it is off";
        continue;
      }
      const std::string log = fileText(logPath(p));
      for (const std::string& line : lines(log)) {
        EXPECT_TRUE(std::regex_match(line, kLineShape)) << line;
      }
      for (const std::string& expected : session.loggedAtError) {
        EXPECT_NE(log.find(expected), std::string::npos) << expected << " in\n" << log;
      }
      for (const std::string& expected : session.loggedAtInfo) {
        EXPECT_EQ(log.find(expected) != std::string::npos, std::string(level) == "info")
            << expected << " in\n"
            << log;
      }
    }
  }
}

TEST(DiagnosticLogTest, AnUnknownLevelLogsErrorsAndSaysSoOnce) {
  TestProcess p(Flavour::activeX());
  writeLogLevel(p, "verbose");
  for (int i = 0; i < 2; ++i) {
    ControlMethods control(p.process());
    activate(control);
    callControl(control, "containsKey", {std::u16string(u"missing"), false});
  }
  const std::string log = fileText(logPath(p));
  size_t said = 0;
  for (const std::string& line : lines(log)) {
    said += line.find("\tlog-level-unknown\tverbose\t") != std::string::npos;
    EXPECT_EQ(line.find("\tactivation\t"), std::string::npos) << "logged at info: " << line;
  }
  EXPECT_EQ(said, 1u) << log;
  EXPECT_NE(log.find("\tmethod-failed\tcontainsKey\t"), std::string::npos) << log;
}

// A session that stores, reads, misses, expires and removes items of known keys and values in
// both flavours, with the log at info: the file names the domains, never a key or a value.
TEST(DiagnosticLogTest, NoKeyOrValueReachesTheFile) {
  const std::vector<std::string> secrets = {"KEY-alpha",    "VALUE-beta",  "KEY-gamma",
                                            "VALUE-delta",  "KEY-missing", "KEY-quote'd",
                                            "VALUE-quote'd"};
  for (const Flavour& flavour : {Flavour::activeX(), Flavour::npapi()}) {
    TestProcess p(flavour);
    writeLogLevel(p, "info");
    const auto session = [&] {
      if (flavour.isActiveX()) {
        ControlMethods control(p.process());
        activate(control);
        const auto s = [](const std::string& t) { return utf8ToUtf16(t); };
        callControl(control, "setItem", {s("KEY-alpha"), s("VALUE-beta"), false});
        callControl(control, "setLocalItem", {s("KEY-gamma"), s("VALUE-delta"), true, 1});
        callControl(control, "setItem", {s("KEY-quote'd"), s("VALUE-quote'd"), false});
        callControl(control, "getItem", {s("KEY-alpha"), false});
        callControl(control, "containsKey", {s("KEY-missing"), false});
        callControl(control, "getLocalItem", {s("KEY-missing"), true});
        p.clock().advance(5);
        callControl(control, "getLocalItem", {s("KEY-gamma"), true});
      } else {
        NpapiMethods object(p.process(), "a.com");
        callNpapi(object, "setItem", {text("KEY-alpha"), text("VALUE-beta")});
        callNpapi(object, "setLocalItem",
                  {text("KEY-gamma"), text("VALUE-delta"), ScriptValue::makeBool(true),
                   ScriptValue::makeInt(1)});
        callNpapi(object, "setItem", {text("KEY-quote'd"), text("VALUE-quote'd")});
        callNpapi(object, "getItem", {text("KEY-alpha")});
        callNpapi(object, "getItem", {text("KEY-missing")});
        callNpapi(object, "containsLocalKey", {text("KEY-missing"), ScriptValue::makeBool(true)});
        p.clock().advance(5);
        callNpapi(object, "getLocalItem", {text("KEY-gamma"), ScriptValue::makeBool(true)});
      }
    };
    session();
    // A later activation sweeps the ended session and the expired no-domain item.
    p.clock().advance(10 * 60);
    session();
    const std::string log = fileText(logPath(p));
    EXPECT_NE(log.find("\tmethod-failed\t"), std::string::npos) << log;
    EXPECT_NE(log.find("\tsweep\t"), std::string::npos) << log;
    for (const std::string& secret : secrets) {
      EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
    }
  }
}

// Quoted text in a message (SQLite quotes what a statement held) is left out; a field cannot
// break its line or its column.
TEST(DiagnosticLogTest, FieldsStayInTheirColumnAndQuotedTextIsLeftOut) {
  const struct {
    const char* message;
    const char* field;
  } cases[] = {
      {"near \"secret\": syntax error", "near \"…\": syntax error"},
      {"unterminated 'secret", "unterminated '…"},
      {"tab\there\nnew line\\", "tab\\there\\nnew line\\\\"},
      {"bell\x07", "bell\\x07"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(logField(withoutQuotedText(c.message)), c.field);
  }
  EXPECT_LE(logField(std::string(5000, 'x')).size(), 320u);
  // Cut at a character boundary: a character that the limit would split goes whole.
  EXPECT_EQ(logField(std::string(319, 'x') + "值值"), std::string(319, 'x'));
}

// Past the limit the file becomes the .1 file (replacing the older one) and a new one starts;
// every line is in one of the two files until the second move replaces the first.
TEST(DiagnosticLogTest, AFullLogIsMovedAsideAndANewOneStarted) {
  TempFolder folder;
  const std::string path = folder.path() + "test.log";
  const std::string moved = folder.path() + "test.log.1";
  LogFiles& files = systemLogFiles();
  const int64_t limit = 1000;
  const auto lineText = [](int i) { return "line " + std::to_string(1000 + i) + "\n"; };
  const auto linesText = [&](int from, int to) {
    std::string text;
    for (int i = from; i < to; ++i) text += lineText(i);
    return text;
  };
  // Ten bytes a line: the 100th brings the file to the limit.
  for (int i = 0; i < 150; ++i) ASSERT_TRUE(appendLogLine(files, path, moved, lineText(i), limit));
  EXPECT_EQ(fileText(moved), linesText(0, 100));
  EXPECT_EQ(fileText(path), linesText(100, 150));
  for (int i = 150; i < 210; ++i)
    ASSERT_TRUE(appendLogLine(files, path, moved, lineText(i), limit));
  EXPECT_EQ(fileText(moved), linesText(100, 200));
  EXPECT_EQ(fileText(path), linesText(200, 210));
}

// The plug-ins' log moves at 1 MiB: a log just short of it takes one more line, then moves.
TEST(DiagnosticLogTest, ThePluginsLogMovesAtOneMebibyte) {
  TestProcess p(Flavour::activeX());
  writeLogLevel(p, "error");
  const std::string filler(kLogLimitBytes - 10, '#');
  {
    std::ofstream file(fs::u8path(logPath(p)), std::ios::binary);
    file << filler;
  }
  ControlMethods control(p.process());
  activate(control);
  callControl(control, "containsKey", {std::u16string(u"missing"), false});
  EXPECT_FALSE(fs::exists(fs::u8path(logPath(p))));
  const std::string moved = fileText(p.storeFolder() + kMovedLogFileName);
  EXPECT_EQ(moved.rfind(filler, 0), 0u);
  EXPECT_NE(moved.find("\tmethod-failed\tcontainsKey\t", filler.size()), std::string::npos);
  callControl(control, "containsKey", {std::u16string(u"missing"), false});
  const std::vector<std::string> fresh = lines(fileText(logPath(p)));
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_TRUE(std::regex_match(fresh[0], kLineShape)) << fresh[0];
}

// A log that cannot be written (its name is taken by a folder) is skipped: every answer and
// last-error text is the one the same session gets with the log off.
TEST(DiagnosticLogTest, AnUnwritableLogChangesNoAnswer) {
  const auto session = [](bool logOn) {
    TestProcess p(Flavour::npapi());
    if (logOn) {
      writeLogLevel(p, "info");
      fs::create_directory(fs::u8path(logPath(p)));
    }
    std::vector<std::string> answers;
    NpapiMethods object(p.process(), "a.com");
    const auto note = [&](const ScriptValue& value) {
      answers.push_back(std::to_string(static_cast<int>(value.type)) + ":" +
                        std::to_string(value.boolValue) + ":" + value.stringValue + ":" +
                        p.process().lastError().peekUtf8());
    };
    note(callNpapi(object, "setItem", {text("k"), text("v")}));
    note(callNpapi(object, "getItem", {text("k")}));
    note(callNpapi(object, "getItem", {text("missing")}));
    note(callNpapi(object, "containsKey", {text("missing")}));
    note(callNpapi(object, "removeItem", {text("k")}));
    answers.push_back(std::to_string(p.notices().take().size()));
    return answers;
  };
  EXPECT_EQ(session(true), session(false));
}

// Each object's lines name its own domain, as its page gave it (a control's window as UTF-8, like
// RunPlugin and the plug-in); members that answer nothing by design are no failures.
TEST(DiagnosticLogTest, LinesNameTheCallingObjectsDomainAndVoidMembersAreNoFailures) {
  TestProcess npapi(Flavour::npapi());
  writeLogLevel(npapi, "error");
  {
    NpapiMethods a(npapi.process(), "a.com");
    NpapiMethods b(npapi.process(), "b.com");
    callNpapi(a, "getItem", {ScriptValue::makeString("missing")});
    callNpapi(a, "CallTest", {});
    callNpapi(
        a, "openBookingForm",
        {ScriptValue::makeString("x"), ScriptValue::makeString("y"), ScriptValue::makeString("z")});
  }
  const std::string npapiLog = fileText(logPath(npapi));
  EXPECT_NE(npapiLog.find("\ta.com\tmethod-failed\tgetItem\t"), std::string::npos) << npapiLog;
  EXPECT_EQ(npapiLog.find("b.com"), std::string::npos) << npapiLog;
  EXPECT_EQ(npapiLog.find("CallTest"), std::string::npos) << npapiLog;
  EXPECT_EQ(npapiLog.find("openBookingForm"), std::string::npos) << npapiLog;

  TestProcess activeX(Flavour::activeX());
  writeLogLevel(activeX, "info");
  {
    ControlMethods control(activeX.process());
    control.setDoMain(u"示例.cn");
    control.onWindowCreated();
    if (control.heartbeat()) control.heartbeat()->runCycleNow();
    EXPECT_EQ(control.setItem(u"k", u"v", false), kItemStored);
  }
  const std::string activeXLog = fileText(logPath(activeX));
  EXPECT_NE(activeXLog.find("\t示例.cn\tactivation\twindow-created"), std::string::npos)
      << activeXLog;
  EXPECT_EQ(activeX.column("select domain from offline_cache"),
            std::vector<std::string>{"示例.cn"});
}

}  // namespace
}  // namespace ofc::test
