// The script host's desktop methods in both flavours, on its fake desktop: the directives that
// set the desktop up and read it back, and the diagnostic lines in the answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "ofcache/session/script_host.h"
#include "test_support.h"

namespace ofc::test {
namespace {

using Json = nlohmann::json;

class HostDesktopTest : public ::testing::Test {
 protected:
  // Each call builds a new ScriptHost with a fake desktop and drops the previous one with its
  // state; call() dereferences host_, so host() must come first.
  ScriptHost& host(FlavourKind flavour) {
    HostOptions options;
    options.flavour = flavour;
    options.storeFolder = folder_.path() + "store";
    options.documentsFolder = folder_.path() + "documents";
    options.fakeDesktop = true;
    host_ = std::make_unique<ScriptHost>(options);
    return *host_;
  }
  // handleLine answers one JSON object per line; these tests read its result, output, notices, ok
  // and error fields.
  Json call(const std::string& line) { return Json::parse(host_->handleLine(line)); }

  // folder_ is declared before host_, so host_ is destroyed first while its store and documents
  // folders still exist.
  TempFolder folder_;
  std::unique_ptr<ScriptHost> host_;
};

TEST_F(HostDesktopTest, ActiveXMembers) {
  host(FlavourKind::ActiveX);
  // The expected serial text is what getSerialNumber answers for this fake volume, and output
  // holds the diagnostic lines it writes, drive label and serial included.
  call(R"(["#volume", "C:\\Windows\\system32", "SYS", 1000])");
  Json answer = call(R"(["getSerialNumber"])");
  EXPECT_EQ(answer["result"], "36340-79052-80366-151852-80366");
  EXPECT_EQ(answer["output"], "c盘的卷标：SYS\n c盘的序列号：1000\n ");

  // The adapter address is given in lower case and answered upper-case, in both result and output.
  call(R"(["#adapters", [[2, "0a-0b-0c-0d-0e-0f"]]])");
  answer = call(R"(["getMacNumber"])");
  EXPECT_EQ(answer["result"], "0A-0B-0C-0D-0E-0F");
  EXPECT_EQ(answer["output"], "The Mac Address is : 0A-0B-0C-0D-0E-0F   \n");

  // Only the uninstaller exists, which is the file the ActiveX flavour checks, so openWendmark
  // answers -1 and launches Wendmark.exe derived from the entry, with no verb or directory.
  call(
      R"(["#registry", "HKLM", "software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Dremlock", "UninstallString", "C:\\D\\uninst.exe"])");
  call(R"(["#file", "C:\\D\\uninst.exe"])");
  EXPECT_EQ(call(R"(["openWendmark", "org", "go"])")["result"], -1);
  EXPECT_EQ(call(R"(["openBookingForm", "a", "b", "c"])")["result"], -1);
  EXPECT_EQ(call(R"(["#launches"])")["result"],
            Json::parse(R"([{"verb": null, "file": "C:\\D\\Wendmark.exe", "parameters": "go",
                             "directory": null, "show": 5}])"));

  // The answer differs with and without a wendtalk.exe process; with an empty user id the message
  // is still sent and recorded with dwData 727.
  EXPECT_EQ(call(R"(["sendMsgToWendtalk", "u", "cmd"])")["result"], 101);
  call(R"(["#process", "wendtalk.exe"])");
  EXPECT_EQ(call(R"(["sendMsgToWendtalk", "u", "cmd"])")["result"], 102);
  EXPECT_EQ(call(R"(["sendMsgToWendtalk", "", "命令"])")["result"], 100);
  EXPECT_EQ(call(R"(["#messages"])")["result"],
            Json::parse(R"([{"window": 0, "dwData": 727, "cbData": 6, "text": "命令"}])"));

  // The automation layer checks the parameter count.
  EXPECT_EQ(call(R"(["openBookingForm", "a", "b"])")["ok"], false);
}

TEST_F(HostDesktopTest, NpapiMethodsAndQuestions) {
  host(FlavourKind::Npapi);
  // Question boxes answer button 2 first: openBookingForm shows its notice with the caption and
  // starts nothing; with button 1 it then opens the given address with the open verb.
  call(R"(["#answer", 2])");
  Json answer = call(R"(["openBookingForm", "a", "b", "c", "http://example.com/", 1])");
  EXPECT_EQ(answer["result"], 1);
  EXPECT_EQ(
      answer["notices"],
      Json::parse(R"([["您的电脑上没有安装个人版Zabrenta,点击确定前往下载页。", "温馨提示"]])"));
  EXPECT_EQ(call(R"(["#launches"])")["result"], Json::array());
  call(R"(["#answer", 1])");
  call(R"(["openBookingForm", "a", "b", "c", "http://example.com/", 1])");
  EXPECT_EQ(call(R"(["#launches"])")["result"],
            Json::parse(R"([{"verb": "open", "file": "http://example.com/", "parameters": "",
                             "directory": "", "show": 5}])"));

  // The NPAPI flavour writes no line for the adapter address, and answers empty text without one.
  answer = call(R"(["getMacNumber"])");
  // Without an adapter line the NPAPI result is empty text and the answer has no output field.
  EXPECT_EQ(answer["result"], "");
  EXPECT_FALSE(answer.contains("output"));
  // A numeric first argument is refused outright, while one string argument for sendMsgToWendtalk
  // gives a null result.
  EXPECT_EQ(call(R"(["openWendmark", 5])")["ok"], false);
  EXPECT_EQ(call(R"(["sendMsgToWendtalk", "u"])")["result"], nullptr);
}

// main.ini lies in the companion folder below the documents folder.
TEST_F(HostDesktopTest, MainIniInTheCompanionFolder) {
  host(FlavourKind::Npapi);
  // main.ini is written under documents/Quorvane/Wendmark, below the host's documents folder.
  const std::string folder = folder_.path() + "documents/Quorvane/Wendmark/";
  std::filesystem::create_directories(std::filesystem::u8path(folder));
  IniFiles& ini = systemIniFiles();
  ASSERT_TRUE(ini.writeString("Config", "UserId", "Zhang", folder + "main.ini"));
  ASSERT_TRUE(ini.writeString("Config", "ImHwnd", "300", folder + "main.ini"));
  ASSERT_TRUE(ini.writeString("Config", "Hwnd", "301", folder + "main.ini"));
  // A window is registered with the ImHwnd handle; the message is recorded as sent to the Hwnd
  // value 301, and the user id matches although its case differs from UserId.
  call(R"(["#window", 300, "Wendtalk"])");
  EXPECT_EQ(call(R"(["sendMsgToWendtalk", "zhang", "hello"])")["result"], 100);
  EXPECT_EQ(call(R"(["#messages"])")["result"],
            Json::parse(R"([{"window": 301, "dwData": 727, "cbData": 4096, "text": "hello"}])"));
}

// Numbers beyond a handle's or a LANA's range are refused, not wrapped into it.
TEST_F(HostDesktopTest, DirectiveNumbersOutOfRangeAreBadLines) {
  host(FlavourKind::Npapi);
  // Each number lies just outside its range: 2147483648 and -2147483649 are one past a 32-bit
  // handle's limits, 256 is past a LANA byte, and 4294967298 would wrap to 2 if truncated to 32
  // bits.
  for (const char* line :
       {R"(["#window", 2147483648, "Wendtalk"])",
        R"(["#window", 18446744073709551615, "Wendtalk"])",
        R"(["#window", -2147483649, "Wendtalk"])", R"(["#adapters", [[256, "0a-0b-0c-0d-0e-0f"]]])",
        R"(["#adapters", [[4294967298, "0a-0b-0c-0d-0e-0f"]]])"}) {
    const Json answer = call(line);
    EXPECT_EQ(answer["ok"], false) << line;
    EXPECT_TRUE(answer.contains("error")) << line;
  }
  // The limits themselves, 2147483647 and 255, are accepted.
  EXPECT_EQ(call(R"(["#window", 2147483647, "Wendtalk"])")["ok"], true);
  EXPECT_EQ(call(R"(["#adapters", [[255, "0a-0b-0c-0d-0e-0f"]]])")["ok"], true);
}

// Without fakeDesktop set, desktop directives are bad lines with an error field.
TEST_F(HostDesktopTest, DesktopDirectivesNeedTheFakeDesktop) {
  HostOptions options;
  options.storeFolder = folder_.path() + "store";
  ScriptHost plain(options);
  const Json answer = Json::parse(plain.handleLine(R"(["#process", "wendtalk.exe"])"));
  EXPECT_EQ(answer["ok"], false);
  EXPECT_TRUE(answer.contains("error"));
}

}  // namespace
}  // namespace ofc::test
