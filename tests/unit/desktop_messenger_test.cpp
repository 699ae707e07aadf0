// The messenger bridge of both flavours: when sendMsgToWendtalk sends, and the command message it
// sends, byte for byte, against a fake desktop and a real main.ini.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "desktop/messenger.h"
#include "flavour_param.h"
#include "script/control_methods.h"
#include "script/npapi_methods.h"
#include "test_support.h"

namespace ofc::test {
namespace {

// One plug-in object of the flavour, its companion folder ready for main.ini.
class MessengerHost {
 public:
  // The ActiveX control is taken through onWindowCreated right after construction, as the host
  // would do. The companion folder is created so mainIni has a place to write main.ini.
  explicit MessengerHost(const Flavour& flavour) : p_(flavour) {
    if (flavour.isNpapi()) {
      methods_ = std::make_unique<NpapiMethods>(p_.process(), "");
    } else {
      control_ = std::make_unique<ControlMethods>(p_.process());
      control_->onWindowCreated();
    }
    // u8path is used because companionFolder() is UTF-8 text and may hold non-ASCII characters.
    std::filesystem::create_directories(std::filesystem::u8path(p_.cacheStore().companionFolder()));
  }

  TestProcess& p() { return p_; }

  // Values go under section Config of main.ini in the companion folder. An ASSERT inside this void
  // helper only leaves the helper, so the calling test carries on.
  void mainIni(const char* key, const std::string& value) {
    ASSERT_TRUE(p_.process().platform().ini->writeString(
        "Config", key, value, p_.cacheStore().companionFolder() + "main.ini"));
  }

  // sendMsgToWendtalk through the flavour's method set.
  int send(const std::string& userId, const std::string& command) {
    // control_ is set only for ActiveX, so its presence picks the flavour.
    if (control_) return control_->sendMsgToWendtalk(utf8ToUtf16(userId), utf8ToUtf16(command));
    ScriptValue result;
    EXPECT_TRUE(methods_->invoke(
        "sendMsgToWendtalk", {ScriptValue::makeString(userId), ScriptValue::makeString(command)},
        result));
    // An NPAPI answer must be Int32, but intValue is returned even when that check fails.
    EXPECT_EQ(result.type, ScriptValue::Type::Int32);
    return result.intValue;
  }

 private:
  TestProcess p_;
  std::unique_ptr<ControlMethods> control_;
  std::unique_ptr<NpapiMethods> methods_;
};

class MessengerTest : public ::testing::TestWithParam<Flavour> {
 protected:
  bool npapi() const { return GetParam().isNpapi(); }
};

// kImWindow stands for the window named by ImHwnd, whose title is checked. kTarget is the Hwnd
// window the message goes to.
constexpr WindowHandle kImWindow = 5001;
constexpr WindowHandle kTarget = 5002;

// From the cases: 101 means neither a wendtalk.exe process (name matched in any case) nor an
// ImHwnd window counts as running. 102 means the user differs from UserId, and only 100 sends.
// ActiveX also returns 101 for a blank title or one whose text comes after 80 blanks, and compares
// users case-sensitively, where NPAPI does neither.
TEST_P(MessengerTest, WhenTheCommandIsSent) {
  struct Case {
    const char* name;
    const char* process;  // running besides others, or null
    const char* title;    // of the ImHwnd window, or null for no window
    const char* userId;   // in main.ini, or null for none
    const char* asked;
    int activeX;
    int npapi;
  };
  const std::string blanksThenText = std::string(80, ' ') + "x";
  const std::vector<Case> cases = {
      {"nothing runs", nullptr, nullptr, "u", "u", 101, 101},
      {"another program", "wendtalk.exe.old", nullptr, "u", "u", 101, 101},
      {"running, name in other case", "WendTalk.EXE", nullptr, "u", "u", 100, 100},
      {"not running but its window has a title", nullptr, "Wendtalk", "u", "u", 100, 100},
      {"blank title", nullptr, " \t ", "u", "u", 101, 100},
      {"text only after 80 blanks", nullptr, blanksThenText.c_str(), "u", "u", 101, 100},
      {"user in other case", "wendtalk.exe", nullptr, "abc", "ABC", 102, 100},
      {"another user", "wendtalk.exe", nullptr, "alice", "bob", 102, 102},
      {"user outside ASCII", "wendtalk.exe", nullptr, "张三", "张三", 100, 100},
      {"no UserId matches only empty text", "wendtalk.exe", nullptr, nullptr, "", 100, 100},
      {"no UserId, a user asked", "wendtalk.exe", nullptr, nullptr, "u", 102, 102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessengerHost host(GetParam());
    // explorer.exe always runs, so the process list is never empty and only the named process
    // decides.
    host.p().desktop().addProcess("explorer.exe");
    if (c.process) host.p().desktop().addProcess(c.process);
    if (c.title) host.p().desktop().addWindow(kImWindow, c.title);
    host.mainIni("ImHwnd", std::to_string(kImWindow));
    host.mainIni("Hwnd", std::to_string(kTarget));
    if (c.userId) host.mainIni("UserId", c.userId);
    const int expected = npapi() ? c.npapi : c.activeX;
    EXPECT_EQ(host.send(c.asked, "cmd"), expected);
    const std::vector<RecordedCopyData> sent = host.p().desktop().takeCopyData();
    // Exactly one copy-data message is recorded when the answer is 100, and none otherwise.
    ASSERT_EQ(sent.size(), expected == 100 ? 1u : 0u);
    if (!sent.empty()) {
      EXPECT_EQ(sent[0].window, kTarget);
      EXPECT_EQ(sent[0].dwData, 727u);
    }
  }
}

// The UTF-16LE bytes of count letters 'a'.
std::string utf16Letters(size_t count) {
  std::string bytes;
  // append with a length of 2 keeps the NUL byte, which a plain string literal would end at.
  for (size_t i = 0; i < count; ++i) bytes.append("a\0", 2);
  return bytes;
}

// ActiveX sends the UTF-16 command with its end, exactly; NPAPI declares 4096 bytes of a zeroed
// buffer holding the UTF-16 form of the command's ANSI text (code page 936), cut at 1023
// characters.
TEST_P(MessengerTest, CommandRecordBytes) {
  // npapiRecord pads the UTF-16 bytes with zeros to the 4096 declared bytes. For the 1500-letter
  // command that is 2046 bytes of 1023 letters, while ActiveX sends 3002 bytes, terminator
  // included. An embedded NUL ends the command in both flavours.
  const auto npapiRecord = [](const std::string& text) {
    return text + std::string(4096 - text.size(), '\0');
  };
  struct Case {
    std::string command;
    std::string activeX;
    std::string npapi;
  };
  const std::vector<Case> cases = {
      {"hi", std::string("h\0i\0\0\0", 6), npapiRecord(std::string("h\0i\0", 4))},
      // 你, 好 and the Thai ก, which code page 936 lacks.
      {"你好ก", std::string("\x60\x4F\x7D\x59\x01\x0E\0\0", 8),
       npapiRecord(std::string("\x60\x4F\x7D\x59?\0", 6))},
      {std::string("a\0b", 3), std::string("a\0\0\0", 4), npapiRecord(std::string("a\0", 2))},
      {"", std::string("\0\0", 2), npapiRecord("")},
      {std::string(1500, 'a'), utf16Letters(1500) + std::string(2, '\0'),
       npapiRecord(utf16Letters(1023))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.substr(0, 20));
    MessengerHost host(GetParam());
    host.p().desktop().addProcess("wendtalk.exe");
    host.mainIni("UserId", "u");
    host.mainIni("Hwnd", std::to_string(kTarget));
    // wendtalk.exe runs and UserId matches, so every row reaches the send and answers 100.
    ASSERT_EQ(host.send("u", c.command), 100);
    const std::vector<RecordedCopyData> sent = host.p().desktop().takeCopyData();
    ASSERT_EQ(sent.size(), 1u);
    const std::string& expected = npapi() ? c.npapi : c.activeX;
    // Sizes are compared on their own and the bytes through ==, so a mismatch reports briefly
    // without printing buffers of up to 4096 bytes.
    EXPECT_EQ(sent[0].bytes.size(), expected.size());
    EXPECT_TRUE(sent[0].bytes == expected) << "bytes differ";
  }
}

// Hwnd is parsed as strtol would parse it and then clamped to int32. A missing key, empty text or
// text without leading digits gives 0.
TEST_P(MessengerTest, TargetWindowIsHwndReadAsStrtolReads) {
  struct Case {
    const char* text;  // null: no Hwnd key
    WindowHandle window;
  };
  const Case cases[] = {
      {"1234", 1234},
      {" 77", 77},
      {"-5", -5},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {nullptr, 0},
      {"99999999999", INT32_MAX},
      {"-99999999999", INT32_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "<none>");
    MessengerHost host(GetParam());
    if (c.text) host.mainIni("Hwnd", c.text);
    EXPECT_EQ(readTargetWindow(host.p().process().companion()), c.window);
  }
}

// Without main.ini no window is alive and only an empty user id matches; the message then goes to
// handle 0, which names no window.
TEST_P(MessengerTest, WithoutMainIni) {
  // With no main.ini there is no ImHwnd, so the titled window is never found and the answer is
  // 101. Once the process runs, user "u" fails against the missing UserId and an empty user
  // succeeds.
  MessengerHost host(GetParam());
  host.p().desktop().addWindow(kImWindow, "Wendtalk");
  EXPECT_EQ(host.send("", "cmd"), 101);
  host.p().desktop().addProcess("wendtalk.exe");
  EXPECT_EQ(host.send("u", "cmd"), 102);
  EXPECT_TRUE(host.p().desktop().takeCopyData().empty());
  EXPECT_EQ(host.send("", "cmd"), 100);
  const std::vector<RecordedCopyData> sent = host.p().desktop().takeCopyData();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].window, 0);
}

// A wrong argument count or type still lets invoke succeed, but the answer is Void and nothing is
// sent.
TEST(MessengerNpapi, OtherArgumentFormsAnswerNothing) {
  MessengerHost host(Flavour::npapi());
  host.p().desktop().addProcess("wendtalk.exe");
  TestProcess& p = host.p();
  NpapiMethods methods(p.process(), "");
  const std::vector<std::vector<ScriptValue>> forms = {
      {},
      {ScriptValue::makeString("u")},
      {ScriptValue::makeString(""), ScriptValue::makeString("c"), ScriptValue::makeString("x")},
      {ScriptValue::makeString(""), ScriptValue::makeInt(1)},
  };
  for (const auto& args : forms) {
    ScriptValue result;
    EXPECT_TRUE(methods.invoke("sendMsgToWendtalk", args, result));
    EXPECT_EQ(result.type, ScriptValue::Type::Void);
  }
  EXPECT_TRUE(p.desktop().takeCopyData().empty());
}

// Each desktop method must be announced through hasMethod before a browser script can call it by
// name.
TEST(DesktopMethodsNpapi, AreAnnounced) {
  TestProcess p(Flavour::npapi());
  NpapiMethods methods(p.process(), "");
  for (const char* name : {"getSerialNumber", "getMacNumber", "openBookingForm", "openWendmark",
                           "sendMsgToWendtalk"}) {
    EXPECT_TRUE(methods.hasMethod(name)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Flavours, MessengerTest,
                         ::testing::Values(Flavour::activeX(), Flavour::npapi()), flavourName);

}  // namespace
}  // namespace ofc::test
