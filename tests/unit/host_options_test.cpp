// The script host's command line for the plug-in and control drivers: element parameters, and the
// options that cannot reach a real plug-in refused rather than silently ignored; the helpdesk
// commands check and list with the options each takes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ofcache/session/host_options.h"

namespace ofc {
namespace {

// Prepends the program name and the run command, so each test lists only what follows them. The
// vector is taken by value, so the insert changes a copy and never the caller's list.
bool parse(std::vector<const char*> arguments, HostOptions& options, std::string& error) {
  arguments.insert(arguments.begin(), {"ofcache", "run"});
  return parseHostOptions(static_cast<int>(arguments.size()), arguments.data(), options, error);
}

TEST(HostOptionsTest, PluginDriverTakesElementParameters) {
  HostOptions options;
  std::string error;
  // The expected pairs show --domain arriving as a DoMain parameter next to the --param pair. They
  // also show that a --param value is split only at its first equals sign: Other=x=y gives the
  // name Other and the value x=y.
  ASSERT_TRUE(parse(
      {"--via", "npapi", "--domain", "a.com", "--param", "Other=x=y", "--plugin", "C:\\p\\np.dll"},
      options, error))
      << error;
  EXPECT_TRUE(options.viaPlugin);
  EXPECT_EQ(options.flavour, FlavourKind::Npapi);
  EXPECT_EQ(options.pluginPath, "C:\\p\\np.dll");
  const std::vector<std::pair<std::string, std::string>> expected = {{"DoMain", "a.com"},
                                                                     {"Other", "x=y"}};
  EXPECT_EQ(options.parameters, expected);
}

TEST(HostOptionsTest, ControlDriverTakesTheLibraryAndDoMain) {
  HostOptions options;
  std::string error;
  // With --via activex, --control sets viaControl and leaves viaPlugin false, and the path is kept
  // as an optional. --no-window is accepted here, while the refused list below turns it down with
  // --via npapi.
  ASSERT_TRUE(
      parse({"--via", "activex", "--control", "C:\\c\\x.ocx", "--domain", "a.com", "--no-window"},
            options, error))
      << error;
  EXPECT_TRUE(options.viaControl);
  EXPECT_FALSE(options.viaPlugin);
  EXPECT_EQ(options.flavour, FlavourKind::ActiveX);
  EXPECT_EQ(options.controlPath, std::optional<std::string>("C:\\c\\x.ocx"));
  EXPECT_TRUE(options.noWindow);
  EXPECT_EQ(options.domain, "a.com");
}

// Every way of running takes the page's address; an empty one is a page that cannot be read.
TEST(HostOptionsTest, EveryRunTakesThePageAddress) {
  // Runs three ways (no --via, npapi, activex), each with a real address and with an empty one.
  // The empty one must still be kept as a present, empty value, not as no value.
  for (const std::vector<const char*>& via :
       {std::vector<const char*>{}, {"--via", "npapi"}, {"--via", "activex"}}) {
    for (const char* url : {"https://a.example.com/", ""}) {
      std::vector<const char*> arguments = via;
      arguments.insert(arguments.end(), {"--page-url", url});
      HostOptions options;
      std::string error;
      ASSERT_TRUE(parse(arguments, options, error)) << error;
      EXPECT_EQ(options.pageUrl, std::optional<std::string>(url));
    }
  }
  HostOptions options;
  std::string error;
  // Without --page-url at all, pageUrl has no value, which differs from the empty-string case
  // above.
  ASSERT_TRUE(parse({"--domain", "a.com"}, options, error)) << error;
  EXPECT_FALSE(options.pageUrl);
}

TEST(HostOptionsTest, RefusedCommandLines) {
  // Each line must fail and leave a message. The lines cover an unknown --via and --control
  // without --via activex. They cover store, clock, fake-desktop and documents options with either
  // real driver, a --flavour that contradicts --via, and --via given twice. They also cover
  // --param with no name or no equals sign, --no-window with npapi, and --page-origin with or
  // without --via.
  const std::vector<std::vector<const char*>> refused = {
      {"--via", "browser"},
      {"--control", "x.ocx"},
      {"--via", "activex", "--store", "d"},
      {"--via", "activex", "--clock", "2026-12-12 09:00:00"},
      {"--via", "activex", "--fake-desktop"},
      {"--via", "activex", "--documents", "d"},
      {"--via", "activex", "--flavour", "npapi"},
      {"--via", "activex", "--via", "npapi"},
      {"--param", "=value"},
      {"--param", "NoValue"},
      {"--via", "npapi", "--store", "d"},
      {"--via", "npapi", "--clock", "2026-12-12 09:00:00"},
      {"--via", "npapi", "--fake-desktop"},
      {"--via", "npapi", "--no-window"},
      {"--via", "npapi", "--documents", "d"},
      {"--via", "npapi", "--flavour", "activex"},
      {"--page-origin", "https://a.com"},
      {"--via", "activex", "--page-origin", "https://a.com"},
  };
  for (const auto& arguments : refused) {
    HostOptions options;
    std::string error;
    // Every refused line has at least two words, so arguments[1] is always within range here.
    EXPECT_FALSE(parse(arguments, options, error)) << arguments[0] << " " << arguments[1];
    EXPECT_FALSE(error.empty());
  }
}

// Whole command lines, not after "run".
bool parseLine(std::vector<const char*> arguments, HostOptions& options, std::string& error) {
  // Unlike parse, only the program name is prepended, so each case starts with its own command
  // word, check or list.
  arguments.insert(arguments.begin(), "ofcache");
  return parseHostOptions(static_cast<int>(arguments.size()), arguments.data(), options, error);
}

TEST(HostOptionsTest, CheckAndListTakeTheirOptions) {
  using Command = HostOptions::Command;
  const struct {
    std::vector<const char*> arguments;
    Command command;
    // store and domain are optionals, so "not given" (nullopt) and "given empty" can be told
    // apart.
    std::optional<std::string> store;
    std::optional<std::string> domain;
    bool values;
  } cases[] = {
      {{"check"}, Command::Check, std::nullopt, std::nullopt, false},
      {{"check", "--store", "C:\\s"}, Command::Check, "C:\\s", std::nullopt, false},
      {{"list"}, Command::List, std::nullopt, std::nullopt, false},
      {{"list", "--values", "--store", "d", "--domain", "a.com"},
       Command::List,
       "d",
       "a.com",
       true},
      // The no-domain space is asked for with an empty domain, which is not the same as none.
      {{"list", "--domain", ""}, Command::List, std::nullopt, "", false},
      {{"list", "--domain", "--values"}, Command::List, std::nullopt, "--values", false},
  };
  // The last case shows --domain taking the next word as its value even when it looks like an
  // option: the domain becomes "--values" and listValues stays false.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.size() > 1 ? c.arguments[1] : c.arguments[0]);
    HostOptions options;
    std::string error;
    ASSERT_TRUE(parseLine(c.arguments, options, error)) << error;
    EXPECT_EQ(options.command, c.command);
    EXPECT_EQ(options.storeFolder, c.store);
    EXPECT_EQ(options.listDomain, c.domain);
    EXPECT_EQ(options.listValues, c.values);
  }
}

TEST(HostOptionsTest, CheckAndListRefuseOtherOptions) {
  // --store or --domain with nothing after it, an empty --store, a bare folder word and options
  // meant for other commands are all refused. Note that list --domain "" is accepted above while
  // check --store "" is not.
  const std::vector<std::vector<const char*>> refused = {
      {"check", "--domain", "a.com"},
      {"check", "--values"},
      {"check", "--store"},
      {"check", "--store", ""},
      {"check", "DIR"},
      {"list", "--store"},
      {"list", "--domain"},
      {"list", "--flavour", "npapi"},
      {"list", "DIR"},
  };
  for (const auto& arguments : refused) {
    HostOptions options;
    std::string error;
    EXPECT_FALSE(parseLine(arguments, options, error))
        << arguments[0] << " " << (arguments.size() > 1 ? arguments[1] : "");
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace ofc
