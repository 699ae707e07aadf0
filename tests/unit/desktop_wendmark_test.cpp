// openWendmark in both flavours: the command recorded first, the Dremlock entry, the file each
// flavour checks, and what is started, against a fake desktop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/wendmark.h"
#include "desktop_test_support.h"
#include "flavour_param.h"

namespace ofc::test {
namespace {

TEST(ToWendmarkPath, ReplacesEveryUninstaller) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\App\\uninst.exe", "C:\\App\\Wendmark.exe"},
      {"C:\\App\\setup.exe", "C:\\App\\setup.exe"},
      {"C:\\uninst.exe\\uninst.exe", "C:\\Wendmark.exe\\Wendmark.exe"},
      {"uninst.exeuninst.exe", "Wendmark.exeWendmark.exe"},
      {"C:\\App\\Uninst.exe", "C:\\App\\Uninst.exe"},
      {"", ""},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(toWendmarkPath(path), expected) << path;
}

class WendmarkTest : public ::testing::TestWithParam<Flavour> {
 protected:
  bool npapi() const { return GetParam().isNpapi(); }

  // openWendmark(strOrgId, strCommand) through the flavour's method set.
  static bool open(DesktopHost& host, const std::string& orgId, const std::string& command) {
    if (host.p().process().flavour().isActiveX()) {
      const int result = host.control().openWendmark(utf8ToUtf16(orgId), utf8ToUtf16(command));
      EXPECT_TRUE(result == kAutomationTrue || result == kAutomationFalse) << result;
      return result == kAutomationTrue;
    }
    const ScriptValue result = host.invoke("openWendmark", {S(orgId), S(command)});
    EXPECT_TRUE(result.isBool());
    return result.boolValue;
  }

  static std::vector<std::string> items(DesktopHost& host) {
    return host.p().column(
        "select key || '@' || domain || '/' || issession || '=' || value || ' ' || timeout "
        "from offline_cache order by id");
  }
};

TEST_P(WendmarkTest, WhatEachFlavourStarts) {
  struct Case {
    const char* name;
    const char* entry;    // UninstallString, or null
    const char* entry64;  // the Wow6432Node one, or null
    bool wow64;
    std::vector<const char*> files;
    bool activeX;
    bool npapi;
    const char* started;  // the program, when started
  };
  const std::vector<Case> cases = {
      {"not installed", nullptr, nullptr, false, {}, false, false, nullptr},
      {"only the uninstaller exists",
       "C:\\D\\uninst.exe",
       nullptr,
       false,
       {"C:\\D\\uninst.exe"},
       true,
       false,
       "C:\\D\\Wendmark.exe"},
      {"only Wendmark.exe exists",
       "C:\\D\\uninst.exe",
       nullptr,
       false,
       {"C:\\D\\Wendmark.exe"},
       false,
       true,
       "C:\\D\\Wendmark.exe"},
      {"both exist",
       "C:\\D\\uninst.exe",
       nullptr,
       false,
       {"C:\\D\\uninst.exe", "C:\\D\\Wendmark.exe"},
       true,
       true,
       "C:\\D\\Wendmark.exe"},
      {"64-bit system reads Wow6432Node",
       "C:\\D\\uninst.exe",
       "C:\\D64\\uninst.exe",
       true,
       {"C:\\D\\uninst.exe", "C:\\D\\Wendmark.exe", "C:\\D64\\uninst.exe", "C:\\D64\\Wendmark.exe"},
       true,
       true,
       "C:\\D64\\Wendmark.exe"},
      {"64-bit system without a Wow6432Node entry",
       "C:\\D\\uninst.exe",
       nullptr,
       true,
       {"C:\\D\\uninst.exe", "C:\\D\\Wendmark.exe"},
       false,
       false,
       nullptr},
      {"32-bit system ignores Wow6432Node",
       nullptr,
       "C:\\D64\\uninst.exe",
       false,
       {"C:\\D64\\uninst.exe", "C:\\D64\\Wendmark.exe"},
       false,
       false,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesktopHost host(GetParam());
    if (c.entry) host.uninstallEntry("Dremlock", "UninstallString", c.entry);
    if (c.entry64) host.uninstallEntry("Dremlock", "UninstallString", c.entry64, true);
    host.desktop().setWow64(c.wow64);
    for (const char* file : c.files) host.desktop().addFile(file);
    const bool expected = npapi() ? c.npapi : c.activeX;
    EXPECT_EQ(open(host, "org1", "open 42"), expected);
    std::vector<std::string> started;
    if (expected) started.push_back("shell - " + std::string(c.started) + " | open 42 | - show 5");
    EXPECT_EQ(launches(host.desktop()), started);
    // The pair is recorded first, whatever follows: a local item without domain, 99 years.
    EXPECT_EQ(items(host), std::vector<std::string>{"org1@/0=open 42 2116-07-28 11:14:56"});
  }
}

TEST_P(WendmarkTest, CommandAsTheFlavourPassesIt) {
  DesktopHost host(GetParam());
  host.uninstallEntry("Dremlock", "UninstallString", "C:\\应用\\uninst.exe");
  host.desktop().addFile("C:\\应用\\uninst.exe");
  host.desktop().addFile("C:\\应用\\Wendmark.exe");
  // The NPAPI flavour passes the ANSI form (code page 936 has no ก).
  ASSERT_TRUE(open(host, "org", "打开 ก \"x\""));
  EXPECT_EQ(launches(host.desktop()),
            std::vector<std::string>{std::string("shell - C:\\应用\\Wendmark.exe | 打开 ") +
                                     (npapi() ? "?" : "ก") + " \"x\" | - show 5"});
}

// Registry values are read into 260 bytes: 129 UTF-16 characters (ActiveX) or 259 ANSI bytes
// (NPAPI); a longer one counts as missing.
TEST_P(WendmarkTest, EntryMustFitTheValueBuffer) {
  const struct {
    size_t length;
    bool activeX;
    bool npapi;
  } cases[] = {{129, true, true}, {130, false, true}, {259, false, true}, {260, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    DesktopHost host(GetParam());
    const std::string folder = "C:\\" + std::string(c.length - 14, 'a');
    host.uninstallEntry("Dremlock", "UninstallString", folder + "\\uninst.exe");
    host.desktop().addFile(folder + "\\uninst.exe");
    host.desktop().addFile(folder + "\\Wendmark.exe");
    EXPECT_EQ(open(host, "org", "c"), npapi() ? c.npapi : c.activeX);
  }
}

INSTANTIATE_TEST_SUITE_P(Flavours, WendmarkTest,
                         ::testing::Values(Flavour::activeX(), Flavour::npapi()), flavourName);

TEST(WendmarkNpapi, ArgumentForms) {
  DesktopHost host(Flavour::npapi());
  host.uninstallEntry("Dremlock", "UninstallString", "C:\\D\\uninst.exe");
  host.desktop().addFile("C:\\D\\Wendmark.exe");
  const auto items = [&] {
    return host.p().column("select key || '=' || value from offline_cache");
  };

  // One argument: nothing recorded, started without parameters.
  EXPECT_TRUE(host.invoke("openWendmark", {S("org")}).boolValue);
  EXPECT_EQ(launches(host.desktop()),
            std::vector<std::string>{"shell - C:\\D\\Wendmark.exe |  | - show 5"});
  EXPECT_TRUE(items().empty());

  // A first argument that is no string fails toward the browser.
  for (const std::vector<ScriptValue>& args :
       {std::vector<ScriptValue>{}, {I(1)}, {I(1), S("c")}}) {
    ScriptValue result;
    EXPECT_FALSE(host.methods().invoke("openWendmark", args, result));
    EXPECT_TRUE(result.isBool() && !result.boolValue);
  }
  // Other forms are refused before anything is recorded or started.
  for (const std::vector<ScriptValue>& args :
       {std::vector<ScriptValue>{S("org"), I(1)}, {S("org"), S("c"), S("x")}}) {
    const ScriptValue result = host.invoke("openWendmark", args);
    EXPECT_TRUE(result.isBool() && !result.boolValue);
  }
  EXPECT_TRUE(launches(host.desktop()).empty());
  EXPECT_TRUE(items().empty());
}

// Wendmark.exe's path, like every NPAPI program path, must fit 264 bytes: an entry that grows
// past it by the replacement is not started.
TEST(WendmarkNpapi, ProgramPathMustFitItsBuffer) {
  for (const size_t entryLength : {257u, 258u}) {
    SCOPED_TRACE(entryLength);
    DesktopHost host(Flavour::npapi());
    // Three replacements add 2 bytes each: 263 bytes fit with their end, 264 do not.
    const std::string tail = "\\uninst.exe";
    std::string entry = "C:\\uninst.exe\\uninst.exe\\";
    entry.append(entryLength - entry.size() - tail.size(), 'a').append(tail);
    const std::string program = toWendmarkPath(entry);
    ASSERT_EQ(program.size(), entryLength + 6);
    host.uninstallEntry("Dremlock", "UninstallString", entry);
    host.desktop().addFile(program);
    const bool fits = program.size() <= 263;
    EXPECT_EQ(host.invoke("openWendmark", {S("org"), S("c")}).boolValue, fits);
    EXPECT_EQ(launches(host.desktop()).size(), fits ? 1u : 0u);
  }
}

}  // namespace
}  // namespace ofc::test
