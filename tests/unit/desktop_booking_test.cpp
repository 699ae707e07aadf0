// openBookingForm: the form both flavours share, the NPAPI flavour's edition forms with their
// download questions, its diagnostic forms, and its buffer bounds, against a fake desktop.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "desktop_test_support.h"
#include "flavour_param.h"

namespace ofc::test {
namespace {

using Lines = std::vector<std::string>;

// Uninstall entry names as looked up; the personal and enterprise names end in a space, and the
// case "personal entry without its trailing space" shows that a name lacking it is not found.
const std::string kStandard = "Zabrenta 2012";
const std::string kPersonal = "Zabrenta个人版 2012 ";
const std::string kEnterprise = "Zabrenta企业版 2012 ";
// Address that the four-argument edition form opens with the shell's "open" when the edition is
// missing and the question is answered OK.
const std::string kVendorPage = "https://www.quorvane.com/zabrenta/download";

// Run once per flavour by the instantiation below, so every test here must hold for ActiveX and
// NPAPI alike.
class BookingTest : public ::testing::TestWithParam<Flavour> {
 protected:
  bool npapi() const { return GetParam().isNpapi(); }

  // openBookingForm with three texts: the ActiveX flavour answers true, NPAPI nothing.
  void book(DesktopHost& host, const std::string& businessType, const std::string& transportType,
            const std::string& bookingData) {
    // NPAPI goes through the script interface with string values and returns nothing; ActiveX is
    // called on the control with UTF-16 texts and must return the automation true value.
    if (npapi()) {
      const ScriptValue result =
          host.invoke("openBookingForm", {S(businessType), S(transportType), S(bookingData)});
      EXPECT_EQ(result.type, ScriptValue::Type::Void);
    } else {
      EXPECT_EQ(
          host.control().openBookingForm(utf8ToUtf16(businessType), utf8ToUtf16(transportType),
                                         utf8ToUtf16(bookingData)),
          kAutomationTrue);
    }
  }
};

// The three-text form reads InstallLocation and appends "Hubrunner.exe" with no separator added:
// "C:\Z" gives "C:\ZHubrunner.exe". It starts the program only when that file exists, and it never
// shows a notice, not even when nothing is installed.
TEST_P(BookingTest, ThreeTexts) {
  struct Case {
    const char* name;
    const char* location;    // InstallLocation of the standard entry, or null
    const char* location64;  // of its Wow6432Node entry, or null
    bool wow64;
    const char* file;     // the existing file, or null
    const char* started;  // the program started, or null
  };
  // On a WoW64 system only the Wow6432Node entry counts: the last case has the plain entry and its
  // file, yet nothing starts.
  const Case cases[] = {
      {"not installed", nullptr, nullptr, false, nullptr, nullptr},
      {"program missing", "C:\\Z\\", nullptr, false, nullptr, nullptr},
      {"installed", "C:\\Z\\", nullptr, false, "C:\\Z\\Hubrunner.exe", "C:\\Z\\Hubrunner.exe"},
      {"appended without a separator", "C:\\Z", nullptr, false, "C:\\ZHubrunner.exe",
       "C:\\ZHubrunner.exe"},
      {"64-bit system", "C:\\Z\\", "C:\\Z64\\", true, "C:\\Z64\\Hubrunner.exe",
       "C:\\Z64\\Hubrunner.exe"},
      {"64-bit system, only the plain entry", "C:\\Z\\", nullptr, true, "C:\\Z\\Hubrunner.exe",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh host per case, so entries, files and recorded launches do not carry over between
    // cases.
    DesktopHost host(GetParam());
    if (c.location) host.uninstallEntry(kStandard, "InstallLocation", c.location);
    if (c.location64) host.uninstallEntry(kStandard, "InstallLocation", c.location64, true);
    host.desktop().setWow64(c.wow64);
    if (c.file) host.desktop().addFile(c.file);
    book(host, "air", "intl", "d=1");
    Lines expected;
    if (c.started) {
      // The program is started through the shell with no verb, and the three texts are joined
      // after "Booking" with "###" between them, so "air", "intl" and "d=1" give
      // "Booking###air###intl###d=1".
      expected.push_back("shell - " + std::string(c.started) +
                         " | Booking###air###intl###d=1 | - show 5");
    }
    EXPECT_EQ(launches(host.desktop()), expected);
    EXPECT_TRUE(notices(host.p()).empty());
  }
}

// The booking program gets the parameter text exactly as the page wrote it, blanks and quotes
// included (it parses the text itself); the NPAPI flavour passes the ANSI form (code page 936 has
// no ก).
TEST_P(BookingTest, PageTextReachesTheProgramAsWritten) {
  DesktopHost host(GetParam());
  host.uninstallEntry(kStandard, "InstallLocation", "C:\\Program Files\\Z\\");
  host.desktop().addFile("C:\\Program Files\\Z\\Hubrunner.exe");
  book(host, "机票 ก", "x\" /uninstall \"", "{\"to\":\"PEK\"}");
  // The parameter text is not quoted, so the blanks and quotes in the transport text reach the
  // program unchanged; only the NPAPI flavour's ANSI conversion turns ก into "?".
  EXPECT_EQ(launches(host.desktop()),
            Lines{std::string("shell - C:\\Program Files\\Z\\Hubrunner.exe | Booking###机票 ") +
                  (npapi() ? "?" : "ก") + "###x\" /uninstall \"###{\"to\":\"PEK\"} | - show 5"});
}

// flavourName gives each instantiation its readable suffix.
INSTANTIATE_TEST_SUITE_P(Flavours, BookingTest,
                         ::testing::Values(Flavour::activeX(), Flavour::npapi()), flavourName);

// NPAPI only; host_ serves single-call tests, while the table tests build their own host per case.
class BookingNpapiTest : public ::testing::Test {
 protected:
  ScriptValue book(const std::vector<ScriptValue>& args) {
    return host_.invoke("openBookingForm", args);
  }
  DesktopHost host_{Flavour::npapi()};
};

// The notice record of a download question: its text, its title and the number 1.
std::string question(const std::string& text) {
  return text + " | 温馨提示 | 1";
}

// Four arguments: three texts plus an edition. An integer picks it directly, a double is cut
// toward zero (2.9 gives enterprise), and a string counts as edition 0. The path is built without
// checking that the file exists, a missing backslash is added ("C:\Z" gives "C:\Z\Hubrunner.exe"),
// and a missing edition asks the question and opens the vendor's page only on OK.
TEST_F(BookingNpapiTest, EditionsWithTheVendorsPage) {
  struct Case {
    const char* name;
    ScriptValue edition;
    std::vector<std::pair<std::string, std::string>> entries;  // product, InstallLocation
    int button;
    Lines notices;
    Lines launches;
  };
  // Launch suffix shared by every started case; open is the record of the shell opening the
  // vendor's page.
  const std::string start = " | Booking###a###b###c | - show 5";
  const std::string open = "shell open " + kVendorPage + " |  |  show 5";
  const std::vector<Case> cases = {
      {"standard, no existence check",
       I(0),
       {{kStandard, "C:\\Z"}},
       kButtonOk,
       {},
       {"shell - C:\\Z\\Hubrunner.exe" + start}},
      {"personal",
       I(1),
       {{kPersonal, "C:\\P"}},
       kButtonOk,
       {},
       {"shell - C:\\P\\Hubrunner.exe" + start}},
      {"enterprise from a double",
       D(2.9),
       {{kEnterprise, "C:\\E"}},
       kButtonOk,
       {},
       {"shell - C:\\E\\Hubrunner.exe" + start}},
      {"a string is edition 0",
       S("1"),
       {{kStandard, "C:\\Z"}},
       kButtonOk,
       {},
       {"shell - C:\\Z\\Hubrunner.exe" + start}},
      {"no 64-bit choice",
       I(0),
       {},
       kButtonCancel,
       {question("请至" + kVendorPage + "下载安装Zabrenta,点击确定跳转")},
       {}},
      {"standard missing, OK",
       I(0),
       {{kPersonal, "C:\\P"}},
       kButtonOk,
       {question("请至" + kVendorPage + "下载安装Zabrenta,点击确定跳转")},
       {open}},
      {"personal entry without its trailing space",
       I(1),
       {{"Zabrenta个人版 2012", "C:\\P"}},
       kButtonOk,
       {question("请至" + kVendorPage + "下载安装个人版Zabrenta,点击确定跳转")},
       {open}},
      {"enterprise missing, Cancel",
       I(2),
       {},
       kButtonCancel,
       {question("请至" + kVendorPage + "下载安装企业版Zabrenta,点击确定跳转")},
       {}},
      {"edition 3 opens nothing and asks nothing", I(3), {{kStandard, "C:\\Z"}}, kButtonOk, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesktopHost host(Flavour::npapi());
    // Every case runs on WoW64 with a Wow6432Node standard entry, so "no 64-bit choice" shows that
    // this form reads only the plain entries and still asks.
    host.desktop().setWow64(true);
    host.uninstallEntry(kStandard, "InstallLocation", "C:\\Z64", true);
    for (const auto& [product, location] : c.entries) {
      host.uninstallEntry(product, "InstallLocation", location);
    }
    // The answer given to any question in this case; in cases without a question it is unused.
    host.p().notices().answerWith(c.button);
    const ScriptValue result = host.invoke("openBookingForm", {S("a"), S("b"), S("c"), c.edition});
    EXPECT_EQ(result.type, ScriptValue::Type::Void);
    EXPECT_EQ(notices(host.p()), c.notices);
    EXPECT_EQ(launches(host.desktop()), c.launches);
  }
}

// With no entries, edition 1 is missing; the question text is also kept as the last error text.
TEST_F(BookingNpapiTest, QuestionBecomesTheLastErrorText) {
  book({S("a"), S("b"), S("c"), I(1)});
  EXPECT_EQ(lastError(host_.p()), "请至" + kVendorPage + "下载安装个人版Zabrenta,点击确定跳转");
}

// Five arguments: three texts, a page address and an edition. The edition comes back as an int32,
// with 1.5 cut to 1 and 1e12 clamped to INT32_MAX. Only editions 0 to 2 start a program or ask a
// question. After OK the address is opened only if it is a web address string.
TEST_F(BookingNpapiTest, EditionsWithThePagesAddress) {
  struct Case {
    const char* name;
    ScriptValue address;
    ScriptValue edition;
    bool installed;  // all three editions
    int button;
    int32_t result;
    Lines notices;
    Lines launches;
  };
  const std::string page = "http://example.com/get?z=1";
  const std::string open = "shell open " + page + " |  |  show 5";
  const std::vector<Case> cases = {
      {"started",
       S(page),
       I(2),
       true,
       kButtonOk,
       2,
       {},
       {"shell - C:\\E\\Hubrunner.exe | Booking###a###b###c | - show 5"}},
      {"standard missing, OK",
       S(page),
       I(0),
       false,
       kButtonOk,
       0,
       {question("您的电脑上没有安装Zabrenta,点击确定前往下载页。")},
       {open}},
      {"personal missing, Cancel",
       S(page),
       D(1.5),
       false,
       kButtonCancel,
       1,
       {question("您的电脑上没有安装个人版Zabrenta,点击确定前往下载页。")},
       {}},
      {"enterprise missing, OK",
       S(page),
       I(2),
       false,
       kButtonOk,
       2,
       {question("您的电脑上没有安装企业版Zabrenta,点击确定前往下载页。")},
       {open}},
      {"edition 3", S(page), I(3), false, kButtonOk, 3, {}, {}},
      {"edition -7", S(page), I(-7), true, kButtonOk, -7, {}, {}},
      {"an address that is no web address is not opened",
       S("C:\\Windows\\System32\\calc.exe"),
       I(0),
       false,
       kButtonOk,
       0,
       {question("您的电脑上没有安装Zabrenta,点击确定前往下载页。")},
       {}},
      {"an address that is no string",
       I(5),
       I(0),
       false,
       kButtonOk,
       0,
       {question("您的电脑上没有安装Zabrenta,点击确定前往下载页。")},
       {}},
      {"a huge double", S(page), D(1e12), false, kButtonOk, INT32_MAX, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesktopHost host(Flavour::npapi());
    // No files are added, so the "started" case also shows that this form skips the existence
    // check and adds the backslash to "C:\E".
    if (c.installed) {
      host.uninstallEntry(kStandard, "InstallLocation", "C:\\Z");
      host.uninstallEntry(kPersonal, "InstallLocation", "C:\\P");
      host.uninstallEntry(kEnterprise, "InstallLocation", "C:\\E");
    }
    host.p().notices().answerWith(c.button);
    const ScriptValue result =
        host.invoke("openBookingForm", {S("a"), S("b"), S("c"), c.address, c.edition});
    // Unlike the other forms, this one always answers with a value.
    EXPECT_EQ(result.type, ScriptValue::Type::Int32);
    EXPECT_EQ(result.intValue, c.result);
    EXPECT_EQ(notices(host.p()), c.notices);
    EXPECT_EQ(launches(host.desktop()), c.launches);
  }
}

// With the program installed and present, none of these argument lists matches a form, by count or
// by the type of one argument, so each one returns nothing, starts nothing and asks nothing.
TEST_F(BookingNpapiTest, OtherFormsDoNothing) {
  host_.uninstallEntry(kStandard, "InstallLocation", "C:\\Z\\");
  host_.desktop().addFile("C:\\Z\\Hubrunner.exe");
  const std::vector<std::vector<ScriptValue>> forms = {
      {},
      {B(true)},
      {S("a")},
      {S("a"), S("b")},
      {S("a"), I(1), S("c")},
      {S("a"), S("b"), I(3)},
      {S("a"), S("b"), I(3), I(0), S(kVendorPage)},
      {S("a"), S("b"), S("c"), S("d"), I(0), I(0)},
  };
  for (const std::vector<ScriptValue>& args : forms) {
    EXPECT_EQ(book(args).type, ScriptValue::Type::Void) << args.size();
  }
  EXPECT_TRUE(launches(host_.desktop()).empty());
  EXPECT_TRUE(notices(host_.p()).empty());
}

// The NPAPI flavour builds the program path and the booking command line in 264-byte buffers,
// counted in ANSI bytes; what does not fit is not started.
TEST_F(BookingNpapiTest, CommandLineMustFitItsBuffer) {
  host_.uninstallEntry(kStandard, "InstallLocation", "C:\\Z\\");
  host_.desktop().addFile("C:\\Z\\Hubrunner.exe");
  // "Booking###a###b###" is 18 bytes: 245 more make 263.
  const std::string fits(245, 'x');
  // 122 Chinese characters: 244 ANSI bytes (366 in UTF-8), and 1 more.
  std::string chinese;
  // Each 中 is 2 bytes in code page 936, so 122 of them make 244 bytes.
  for (int i = 0; i < 122; ++i) chinese += "中";
  // 18 + 245 = 263 bytes starts the program and 264 does not; 18 + 244 + 1 = 263 starts it and 18
  // + 244 + 2 = 264 does not.
  const struct {
    std::string data;
    bool started;
  } cases[] = {{fits, true}, {fits + "x", false}, {chinese + "x", true}, {chinese + "xx", false}};
  for (const auto& c : cases) {
    book({S("a"), S("b"), S(c.data)});
    EXPECT_EQ(launches(host_.desktop()).size(), c.started ? 1u : 0u) << c.data.size();
  }
}

TEST_F(BookingNpapiTest, ProgramPathMustFitItsBuffer) {
  // The location is "C:\" plus filler, so its whole length is locationLength. No file is added
  // because the four-argument form does not check one, and a path that does not fit is dropped
  // without a notice.
  for (const size_t locationLength : {249u, 250u}) {
    SCOPED_TRACE(locationLength);
    DesktopHost host(Flavour::npapi());
    // With "\Hubrunner.exe" 249 make 263 bytes.
    host.uninstallEntry(kStandard, "InstallLocation",
                        "C:\\" + std::string(locationLength - 3, 'z'));
    host.invoke("openBookingForm", {S("a"), S("b"), S("c"), I(0)});
    EXPECT_EQ(launches(host.desktop()).size(), locationLength == 249 ? 1u : 0u);
    EXPECT_TRUE(notices(host.p()).empty());
  }
}

// An integer first argument selects the sum diagnostic. Exactly two integers are added in a wider
// type, so INT32_MAX + 1 gives 2147483648; otherwise the first integer is used alone. The program
// comes from the folder of the HKCU plug-in Path, is quoted when it holds a blank, and is run with
// the number.
TEST_F(BookingNpapiTest, SumDiagnostic) {
  struct Case {
    const char* name;
    std::vector<ScriptValue> args;
    const char* pluginPath;  // HKCU "Path", or null
    Lines notices;
    Lines launches;
  };
  // This notice comes first in every case, even when the plug-in path is missing or has no folder
  // and nothing else happens.
  const std::string first = "1 | 相加 | 0";
  const std::vector<Case> cases = {
      {"two integers",
       {I(2), I(3)},
       "C:\\P\\np.dll",
       {first, "5 | Firefox | 0", "C:\\P\\Hubrunner.exe 5 | Firefox | 0"},
       {"winexec C:\\P\\Hubrunner.exe 5 show 5"}},
      {"one integer",
       {I(7)},
       "C:\\P\\np.dll",
       {first, "7 | Firefox | 0", "C:\\P\\Hubrunner.exe 7 | Firefox | 0"},
       {"winexec C:\\P\\Hubrunner.exe 7 show 5"}},
      {"a second that is no integer",
       {I(2), D(3)},
       "C:\\P\\np.dll",
       {first, "2 | Firefox | 0", "C:\\P\\Hubrunner.exe 2 | Firefox | 0"},
       {"winexec C:\\P\\Hubrunner.exe 2 show 5"}},
      {"three arguments",
       {I(2), I(3), I(4)},
       "C:\\P\\np.dll",
       {first, "2 | Firefox | 0", "C:\\P\\Hubrunner.exe 2 | Firefox | 0"},
       {"winexec C:\\P\\Hubrunner.exe 2 show 5"}},
      {"no overflow",
       {I(INT32_MAX), I(1)},
       "C:\\P\\np.dll",
       {first, "2147483648 | Firefox | 0", "C:\\P\\Hubrunner.exe 2147483648 | Firefox | 0"},
       {"winexec C:\\P\\Hubrunner.exe 2147483648 show 5"}},
      {"a folder with a blank is quoted to run",
       {I(1)},
       "C:\\Program Files\\P\\np.dll",
       {first, "1 | Firefox | 0", "C:\\Program Files\\P\\Hubrunner.exe 1 | Firefox | 0"},
       {"winexec \"C:\\Program Files\\P\\Hubrunner.exe\" 1 show 5"}},
      {"no plug-in path", {I(1)}, nullptr, {first}, {}},
      {"a plug-in path without a folder", {I(1)}, "np.dll", {first}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesktopHost host(Flavour::npapi());
    if (c.pluginPath) {
      host.desktop().setRegistryValue(RegistryRoot::CurrentUser,
                                      "software\\MozillaPlugins\\@ZQK/ZQKA", "Path", c.pluginPath);
    }
    EXPECT_EQ(host.invoke("openBookingForm", c.args).type, ScriptValue::Type::Void);
    EXPECT_EQ(notices(host.p()), c.notices);
    EXPECT_EQ(launches(host.desktop()), c.launches);
  }
}

// A double first argument selects the launch diagnostic, and any further arguments are ignored. It
// uses the plain standard entry, not the plug-in path: one shell start with "Booking###", then two
// direct starts with the program quoted and show 0, with a notice before each step.
TEST_F(BookingNpapiTest, LaunchDiagnostic) {
  host_.uninstallEntry(kStandard, "InstallLocation", "C:\\Program Files\\Z\\");
  EXPECT_EQ(book({D(1.5), S("ignored")}).type, ScriptValue::Type::Void);
  const std::string program = "C:\\Program Files\\Z\\Hubrunner.exe";
  EXPECT_EQ(
      notices(host_.p()),
      (Lines{"1 | 相加 | 0", program + " | GoogleX | 0", program + " Booking | Google1 | 0",
             program + " Booking | Google2 | 0", program + " Booking###1###2###3 | Google3 | 0"}));
  EXPECT_EQ(launches(host_.desktop()),
            (Lines{"shell - " + program + " | Booking### | - show 5",
                   "winexec \"" + program + "\" Booking show 0",
                   "winexec \"" + program + "\" Booking###1###2###3 show 0"}));
}

// D(0) is a double, so the launch diagnostic runs, but on WoW64 with only a Wow6432Node entry it
// shows the first notice and starts nothing.
TEST_F(BookingNpapiTest, LaunchDiagnosticWithoutTheEntry) {
  host_.uninstallEntry(kStandard, "InstallLocation", "C:\\Z64\\", true);
  host_.desktop().setWow64(true);
  book({D(0)});
  EXPECT_EQ(notices(host_.p()), Lines{"1 | 相加 | 0"});
  EXPECT_TRUE(launches(host_.desktop()).empty());
}

}  // namespace
}  // namespace ofc::test
