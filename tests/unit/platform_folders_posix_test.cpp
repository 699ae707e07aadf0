/*
 * Checks that the application-data and documents folders follow the environment. Each case sets or
 * unsets four variables and then compares both folders with the expected paths. SetUp saves those
 * variables and TearDown restores them, so the cases may change the process environment freely.
 */
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/folders.h"

namespace ofc {
namespace {

// SetUp and TearDown walk this array by index, so saved_[i] always belongs to kVariables[i].
const char* const kVariables[] = {"APPDATA", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR", "HOME"};

// Saves the variables the folders depend on and puts them back afterwards.
class PlatformFolders : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      // An unset variable is kept as nullopt, apart from one set to the empty string, so TearDown
      // can unset it again instead of leaving it empty.
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }

  void TearDown() override {
    for (size_t i = 0; i < saved_.size(); ++i) set(kVariables[i], saved_[i]);
  }

  static void set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      // An ASSERT in this helper returns only from set itself, but the failure is still recorded
      // for the test.
      ASSERT_EQ(::setenv(name, value->c_str(), 1), 0);
    } else {
      ASSERT_EQ(::unsetenv(name), 0);
    }
  }

 private:
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(PlatformFolders, FollowTheEnvironment) {
  using Value = std::optional<std::string>;
  const Value unset;
  struct Case {
    Value appData, xdgData, xdgDocuments, home;
    const char* expectedAppData;
    const char* expectedDocuments;
  };
  // The rows expect this order. A non-empty APPDATA wins, with any trailing slash dropped. An
  // empty one falls to XDG_DATA_HOME, but only when it is absolute; "relative/data" falls through
  // to HOME plus .local/share. Documents takes a non-empty XDG_DOCUMENTS_DIR, else HOME plus
  // Documents. With nothing set, both folders are empty. A HOME of "/" gives "/.local/share", with
  // no doubled slash.
  const Case cases[] = {
      {"/win/appdata", "/xdg", "/docs", "/home/u", "/win/appdata", "/docs"},
      {"/win/appdata/", unset, "/docs/", "/home/u", "/win/appdata", "/docs"},
      {"", "/xdg/data/", unset, "/home/u", "/xdg/data", "/home/u/Documents"},
      {unset, "relative/data", "", "/home/u/", "/home/u/.local/share", "/home/u/Documents"},
      {unset, "", unset, "/home/u", "/home/u/.local/share", "/home/u/Documents"},
      {unset, unset, unset, unset, "", ""},
      {unset, unset, unset, "/", "/.local/share", "/Documents"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i));
    set("APPDATA", c.appData);
    set("XDG_DATA_HOME", c.xdgData);
    set("XDG_DOCUMENTS_DIR", c.xdgDocuments);
    set("HOME", c.home);
    // These rows pass only if the folders reflect the environment as it stands at this call.
    EXPECT_EQ(systemFolders().appDataFolder(), c.expectedAppData);
    EXPECT_EQ(systemFolders().documentsFolder(), c.expectedDocuments);
  }
}

}  // namespace
}  // namespace ofc
