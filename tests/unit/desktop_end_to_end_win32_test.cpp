// The desktop methods of both flavours end to end, through the script host on the real Win32
// platform: registry entries written in HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, main.ini in the
// companion folder, and fixture programs in the places the entries name — a messenger that owns a
// titled window and logs every WM_COPYDATA it receives, and stand-ins for uninst.exe,
// Wendmark.exe and Hubrunner.exe that log their command lines. The suite checks what the
// fixtures received, byte for byte.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "desktop/machine_identity.h"
#include "ofcache/session/prepared_folder.h"
#include "ofcache/session/script_host.h"
#include "platform/code_pages.h"

namespace ofc {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Key paths below HKEY_LOCAL_MACHINE; kProductKeys lists every product key the suite may write, so
// TearDown deletes each of them.
const std::string kUninstall = "software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const std::string kPluginKey = "software\\MozillaPlugins\\@ZQK/ZQKA";
const std::vector<std::string> kProductKeys = {
    kUninstall + "Dremlock", kUninstall + "Zabrenta 2012", kUninstall + "Zabrenta个人版 2012 ",
    kUninstall + "Zabrenta企业版 2012 "};
// Named semaphore created at count 0 in SetUp; awaitStarts takes one count for each start it
// expects.
constexpr const wchar_t* kStartedSemaphore = L"ofc-e2e-fixture-started";

// wchar_t is 16 bits on Windows, so each UTF-16 unit copies across unchanged.
std::wstring wide(const std::string& text) {
  const std::u16string utf16 = utf8ToUtf16(text);
  return std::wstring(utf16.begin(), utf16.end());
}

// u8path reads the text as UTF-8, so the Chinese folder names in root_ do not go through the ANSI
// code page.
fs::path path(const std::string& utf8) {
  return fs::u8path(utf8);
}

// Returns "<missing>" when the file cannot be opened, which the tests compare against for a
// program that must not have run. FILE_SHARE_WRITE lets it read a log that a fixture still holds
// open.
std::string readBytes(const std::string& file) {
  const HANDLE handle =
      CreateFileW(wide(file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(handle, buffer, sizeof buffer, &read, nullptr) && read > 0) {
    bytes.append(buffer, read);
  }
  CloseHandle(handle);
  return bytes;
}

// Creates the key if it is absent. The size counts the terminating null in bytes, so "ab" takes 6
// bytes. The ASSERT returns only from this helper.
void setRegistryString(HKEY root, const std::string& key, const char* name,
                       const std::string& value) {
  HKEY handle = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, wide(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle,
                            nullptr),
            ERROR_SUCCESS)
      << key;
  const std::wstring text = wide(value);
  EXPECT_EQ(RegSetValueExW(handle, wide(name).c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  RegCloseKey(handle);
}

// The UTF-16LE bytes of a text.
std::string utf16Bytes(const std::string& text) {
  std::string bytes;
  for (const char16_t unit : utf8ToUtf16(text)) {
    // Low byte first, unit by unit, so a character outside the BMP stays as two surrogate units,
    // four bytes in all.
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// A messenger log record: dwData and cbData, then the bytes.
std::string copyDataRecord(uint32_t dwData, const std::string& bytes) {
  std::string record;
  // Both numbers are written as 4 little-endian bytes each: dwData 727 becomes D7 02 00 00.
  for (const uint32_t number : {dwData, static_cast<uint32_t>(bytes.size())}) {
    for (int shift = 0; shift < 32; shift += 8)
      record += static_cast<char>((number >> shift) & 0xFF);
  }
  return record + bytes;
}

// One running messenger fixture.
class Messenger {
 public:
  Messenger(const std::string& program, const std::string& title, const std::string& log)
      : title_(title) {
    // The process id in the event name keeps parallel test processes from sharing one event. It is
    // a manual-reset event that starts unsignalled.
    const std::string eventName =
        "ofc-e2e-messenger-ready-" + std::to_string(GetCurrentProcessId());
    const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, wide(eventName).c_str());
    // CreateProcessW may modify the command line, so it gets a writable buffer from a non-const
    // string.
    std::wstring commandLine =
        wide("\"" + program + "\" \"" + title + "\" \"" + log + "\" " + eventName);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(wide(program).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &info)) {
      ADD_FAILURE() << "cannot start " << program;
      CloseHandle(ready);
      return;
    }
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    const HANDLE waits[] = {ready, process_};
    // Waits for whichever comes first: the ready event, or the end of the process, which gives
    // WAIT_OBJECT_0 + 1 and counts as a failure.
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
      ADD_FAILURE() << program << " ended before its window was ready";
    }
    CloseHandle(ready);
    // On a loaded machine the window can be ready a moment before FindWindow sees it: look
    // again for a while (the fixture lives until closed, so this ends either way).
    for (int look = 0; look < 100 && !window_; ++look) {
      window_ = FindWindowW(L"OfcMessengerFixture", wide(title).c_str());
      if (!window_) Sleep(50);
    }
    EXPECT_NE(window_, nullptr) << title;
  }
  ~Messenger() { close(); }
  Messenger(const Messenger&) = delete;
  Messenger& operator=(const Messenger&) = delete;

  std::string handle() const {
    // The form written into main.ini's ImHwnd and Hwnd: the handle as a signed 32-bit decimal
    // number.
    return std::to_string(static_cast<int32_t>(reinterpret_cast<intptr_t>(window_)));
  }

  // Safe to call twice because process_ is reset. Waiting for the exit makes sure the log is
  // complete before a test reads it.
  void close() {
    if (!process_) return;
    if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
    WaitForSingleObject(process_, INFINITE);
    CloseHandle(process_);
    process_ = nullptr;
  }

 private:
  std::string title_;
  HANDLE process_ = nullptr;
  HWND window_ = nullptr;
};

class DesktopEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
    // A temp folder whose name holds a blank, Chinese characters and the process id, so the paths
    // exercise quoting and code-page conversion. It is removed first in case an earlier run left
    // it behind.
    root_ = utf16ToUtf8(reinterpret_cast<const char16_t*>(temp)) + "ofc e2e 测试 " +
            std::to_string(GetCurrentProcessId()) + "\\";
    fs::remove_all(path(root_));
    for (const char* folder :
         {"store", "documents\\Quorvane\\Wendmark", "bin", "Dremlock", "Zabrenta 2012", "个人版"}) {
      fs::create_directories(path(root_ + folder));
    }
    std::string error;
    ASSERT_TRUE(prepareDatabase(root_ + "store", error)) << error;

    wchar_t self[MAX_PATH + 1] = {};
    // A result that fills the buffer means the name was cut off, so only lengths up to MAX_PATH
    // are accepted. The fixture programs sit next to the test program.
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
    ASSERT_TRUE(length > 0 && length <= MAX_PATH);
    const fs::path fixtures = fs::path(self).parent_path();
    const auto install = [&](const char* fixture, const std::string& target) {
      fs::copy_file(fixtures / fixture, path(root_ + target));
    };
    // One messenger under two names, and one recorder in four places; log() expects each program's
    // log at its own path plus ".log".
    install("messenger_fixture.exe", "bin\\WendTalk.exe");
    install("messenger_fixture.exe", "bin\\chat.exe");
    install("recorder_fixture.exe", "Dremlock\\uninst.exe");
    install("recorder_fixture.exe", "Dremlock\\Wendmark.exe");
    install("recorder_fixture.exe", "Zabrenta 2012\\Hubrunner.exe");
    install("recorder_fixture.exe", "个人版\\Hubrunner.exe");

    // No enterprise entry is written, so that edition is missing. The personal key name ends in a
    // space and its location has no trailing backslash. The plug-in Path names a DLL in the
    // standard folder, so the diagnostics run that Hubrunner.exe.
    setRegistryString(HKEY_LOCAL_MACHINE, kUninstall + "Dremlock", "UninstallString",
                      root_ + "Dremlock\\uninst.exe");
    setRegistryString(HKEY_LOCAL_MACHINE, kUninstall + "Zabrenta 2012", "InstallLocation",
                      root_ + "Zabrenta 2012\\");
    setRegistryString(HKEY_LOCAL_MACHINE, kUninstall + "Zabrenta个人版 2012 ", "InstallLocation",
                      root_ + "个人版");
    setRegistryString(HKEY_CURRENT_USER, kPluginKey, "Path",
                      root_ + "Zabrenta 2012\\npQuorvaneOfflineCache.dll");

    started_ = CreateSemaphoreW(nullptr, 0, 1000, kStartedSemaphore);
    ASSERT_NE(started_, nullptr);
  }

  void TearDown() override {
    // Hosts go first so none outlives the entries and files. A non-throwing remove_all keeps
    // TearDown from failing on a file that is still open.
    hosts_.clear();
    for (const std::string& key : kProductKeys)
      RegDeleteTreeW(HKEY_LOCAL_MACHINE, wide(key).c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, wide(kPluginKey).c_str());
    if (started_) CloseHandle(started_);
    std::error_code ec;
    fs::remove_all(path(root_), ec);
  }

  // A script host of the flavour on the system's platform, with its documents folder in the
  // test's folder.
  ScriptHost& host(FlavourKind flavour) {
    HostOptions options;
    options.flavour = flavour;
    options.storeFolder = root_ + "store";
    options.documentsFolder = root_ + "documents";
    // Each call adds a host that lives until TearDown; the reference stays valid because each host
    // has its own allocation.
    hosts_.push_back(std::make_unique<ScriptHost>(options));
    return *hosts_.back();
  }

  static Json call(ScriptHost& host, const std::string& line) {
    // handleLine answers with JSON text whose "result", "notices" and "output" the tests read.
    return Json::parse(host.handleLine(line));
  }

  // The line as JSON text: a method name and its arguments.
  template <class... Args>
  static std::string line(const std::string& name, const Args&... args) {
    // line("openWendmark", "org") gives ["openWendmark","org"].
    Json array = Json::array({name, args...});
    return array.dump();
  }

  void mainIni(const char* key, const std::string& value) {
    // Writes key=value in the [Config] section of main.ini, inside the same documents folder the
    // hosts are given.
    ASSERT_TRUE(WritePrivateProfileStringW(
        L"Config", wide(key).c_str(), wide(value).c_str(),
        wide(root_ + "documents\\Quorvane\\Wendmark\\main.ini").c_str()));
  }

  // Waits until that many fixture programs have logged their command lines.
  void awaitStarts(int count) {
    // No timeout: a start that never signals hangs the test.
    for (int i = 0; i < count; ++i)
      ASSERT_EQ(WaitForSingleObject(started_, INFINITE), WAIT_OBJECT_0);
  }

  std::string log(const std::string& program) { return readBytes(root_ + program + ".log"); }

  std::string root_;
  HANDLE started_ = nullptr;
  std::vector<std::unique_ptr<ScriptHost>> hosts_;
};

TEST_F(DesktopEndToEnd, MessengerReceivesTheCommandRecords) {
  auto messenger = std::make_unique<Messenger>(root_ + "bin\\WendTalk.exe", "Wendtalk 主窗口",
                                               root_ + "messenger.log");
  Messenger chat(root_ + "bin\\chat.exe", "聊天 窗口", root_ + "chat.log");
  mainIni("UserId", "zhang");
  mainIni("ImHwnd", messenger->handle());
  mainIni("Hwnd", messenger->handle());

  ScriptHost& activeX = host(FlavourKind::ActiveX);
  ScriptHost& npapi = host(FlavourKind::Npapi);
  const std::string command = "打开 会话 \"1\"";
  // Only an exact UserId match sends: ActiveX answers 102 and sends nothing for "ZHANG", while the
  // NPAPI flavour answers 100 for it and sends.
  EXPECT_EQ(call(activeX, line("sendMsgToWendtalk", "zhang", command))["result"], 100);
  EXPECT_EQ(call(activeX, line("sendMsgToWendtalk", "ZHANG", command))["result"], 102);
  EXPECT_EQ(call(npapi, line("sendMsgToWendtalk", "ZHANG", command))["result"], 100);
  const std::string text = utf16Bytes(command);
  // Both records carry dwData 727: ActiveX sends the text and one two-byte terminator, NPAPI a
  // 4096-byte buffer filled with zeros after the text.
  const std::string expected = copyDataRecord(727, text + std::string(2, '\0')) +
                               copyDataRecord(727, text + std::string(4096 - text.size(), '\0'));
  // Compared with == so a mismatch does not print binary bytes.
  EXPECT_TRUE(readBytes(root_ + "messenger.log") == expected) << "the messenger's records differ";

  // The messenger ends; a window named by ImHwnd that still has a title keeps the bridge open.
  messenger->close();
  // The old handle is stale now; main.ini points at the chat window instead. After that window
  // closes too, both flavours answer 101.
  mainIni("ImHwnd", chat.handle());
  mainIni("Hwnd", chat.handle());
  EXPECT_EQ(call(activeX, line("sendMsgToWendtalk", "zhang", "hi"))["result"], 100);
  EXPECT_TRUE(readBytes(root_ + "chat.log") ==
              copyDataRecord(727, utf16Bytes("hi") + std::string(2, '\0')));
  chat.close();
  EXPECT_EQ(call(activeX, line("sendMsgToWendtalk", "zhang", "hi"))["result"], 101);
  EXPECT_EQ(call(npapi, line("sendMsgToWendtalk", "zhang", "hi"))["result"], 101);
}

TEST_F(DesktopEndToEnd, WendmarkStartsWithTheCommand) {
  ScriptHost& activeX = host(FlavourKind::ActiveX);
  ScriptHost& npapi = host(FlavourKind::Npapi);
  // The program is started from the folder of the Dremlock entry's uninst.exe, which itself never
  // runs. ActiveX answers -1, NPAPI true, and the form without a command still starts it with an
  // empty text.
  EXPECT_EQ(call(activeX, line("openWendmark", "org", "go 命令 \"x\""))["result"], -1);
  awaitStarts(1);
  EXPECT_EQ(call(npapi, line("openWendmark", "org", "开始"))["result"], true);
  awaitStarts(1);
  EXPECT_EQ(call(npapi, line("openWendmark", "org"))["result"], true);
  awaitStarts(1);
  EXPECT_EQ(log("Dremlock\\Wendmark.exe"), "show=5 go 命令 \"x\"\nshow=5 开始\nshow=5 \n");
  EXPECT_EQ(log("Dremlock\\uninst.exe"), "<missing>");
}

TEST_F(DesktopEndToEnd, BookingProgramStartsWithTheBookingCommandLine) {
  ScriptHost& activeX = host(FlavourKind::ActiveX);
  ScriptHost& npapi = host(FlavourKind::Npapi);
  // ActiveX answers -1 and the NPAPI three-text form answers null. The blank in "b c" reaches the
  // program unquoted and unsplit.
  EXPECT_EQ(call(activeX, line("openBookingForm", "air", "国际", "{\"to\":\"PEK\"}"))["result"],
            -1);
  awaitStarts(1);
  EXPECT_EQ(call(npapi, line("openBookingForm", "a", "b c", "d"))["result"], nullptr);
  awaitStarts(1);
  // The personal edition's entry, whose name ends in a space; "\Hubrunner.exe" appended.
  EXPECT_EQ(call(npapi, line("openBookingForm", "a", "b", "c", 1))["result"], nullptr);
  awaitStarts(1);
  // The enterprise edition is missing: the question, answered Cancel.
  call(npapi, R"(["#answer", 2])");
  const Json asked = call(npapi, line("openBookingForm", "a", "b", "c", "http://example.com/", 2));
  EXPECT_EQ(asked["result"], 2);
  EXPECT_EQ(
      asked["notices"],
      Json::parse(R"([["您的电脑上没有安装企业版Zabrenta,点击确定前往下载页。", "温馨提示"]])"));

  EXPECT_EQ(log("Zabrenta 2012\\Hubrunner.exe"),
            "show=5 Booking###air###国际###{\"to\":\"PEK\"}\n"
            "show=5 Booking###a###b c###d\n");
  EXPECT_EQ(log("个人版\\Hubrunner.exe"), "show=5 Booking###a###b###c\n");
}

TEST_F(DesktopEndToEnd, DiagnosticFormsRunTheirCommandLines) {
  ScriptHost& npapi = host(FlavourKind::Npapi);
  // The plug-in folder holds a blank, so the program path is quoted, and the recorder logs "5".
  const Json sum = call(npapi, "[\"openBookingForm\", 2, 3]");
  awaitStarts(1);
  const std::string program = root_ + "Zabrenta 2012\\Hubrunner.exe";
  EXPECT_EQ(sum["notices"], Json::array({Json::array({"1", "相加"}), Json::array({"5", "Firefox"}),
                                         Json::array({program + " 5", "Firefox"})}));
  EXPECT_EQ(log("Zabrenta 2012\\Hubrunner.exe"), "show=5 5\n");

  const Json launch = call(npapi, "[\"openBookingForm\", 1.5]");
  awaitStarts(3);
  EXPECT_EQ(launch["notices"].size(), 5u);
  // Three starts at once: their lines come in any order.
  std::string lines = log("Zabrenta 2012\\Hubrunner.exe").substr(std::string("show=5 5\n").size());
  std::vector<std::string> started;
  for (size_t end; (end = lines.find('\n')) != std::string::npos; lines.erase(0, end + 1)) {
    started.push_back(lines.substr(0, end));
  }
  std::sort(started.begin(), started.end());
  EXPECT_EQ(started, (std::vector<std::string>{"show=0 Booking", "show=0 Booking###1###2###3",
                                               "show=5 Booking###"}));
}

TEST_F(DesktopEndToEnd, MachineIdentityOfThisSystem) {
  wchar_t directory[MAX_PATH + 1] = {};
  ASSERT_GT(GetSystemDirectoryW(directory, MAX_PATH + 1), 0u);
  // The root of the system drive, for example "C:\".
  const std::wstring root = std::wstring(1, directory[0]) + L":\\";
  wchar_t label[12] = {};
  DWORD serial = 0;
  ASSERT_TRUE(
      GetVolumeInformationW(root.c_str(), label, 12, &serial, nullptr, nullptr, nullptr, 0));
  const std::string labelText = utf16ToUtf8(reinterpret_cast<const char16_t*>(label));
  // Six pairs of uppercase hex digits joined by dashes; an empty result is also accepted.
  const std::regex address("([0-9A-F]{2}-){5}[0-9A-F]{2}");
  for (const FlavourKind flavour : {FlavourKind::ActiveX, FlavourKind::Npapi}) {
    ScriptHost& h = host(flavour);
    const Json answer = call(h, "[\"getSerialNumber\"]");
    EXPECT_EQ(answer["result"], machineSerial(serial));
    EXPECT_EQ(answer["output"],
              "c盘的卷标：" + labelText + "\n c盘的序列号：" + std::to_string(serial) + "\n ");
    const Json mac = call(h, "[\"getMacNumber\"]");
    const std::string text = mac["result"];
    EXPECT_TRUE(text.empty() || std::regex_match(text, address)) << text;
    // Only ActiveX writes an output line for the MAC address; the NPAPI answer has no "output"
    // key.
    if (flavour == FlavourKind::ActiveX) {
      EXPECT_EQ(mac["output"], "The Mac Address is : " + text + "   \n");
    } else {
      EXPECT_FALSE(mac.contains("output"));
    }
  }
}

}  // namespace
}  // namespace ofc
