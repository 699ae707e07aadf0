// The two member lists agree: the NPAPI plug-in answers every method of the control under the
// same name, except RunPlugin, which it does without, and adds only its two test members and its
// three properties. Dispatch ids run 1 to 23 without a gap, so a
// row cannot be dropped or given another row's id.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "script/control_members.h"
#include "script/npapi_members.h"

namespace ofc {
namespace {

TEST(ScriptMembersTest, BothFlavoursListTheSameMethods) {
  std::set<std::string> control;
  int32_t expectedId = 1;
  for (const ControlMember& member : controlMembers()) {
    EXPECT_EQ(member.dispid, expectedId++) << member.name;
    EXPECT_EQ(findControlMember(member.dispid), &member);
    EXPECT_EQ(member.property, member.put != nullptr) << member.name;
    if (!member.property) control.insert(member.name);
  }
  EXPECT_EQ(expectedId, 24);
  std::set<std::string> npapi;
  std::set<std::string> names;
  std::set<std::string> properties;
  for (const NpapiMember& member : npapiMembers()) {
    EXPECT_TRUE(names.insert(member.name).second) << "listed twice: " << member.name;
    (member.kind == NpapiMemberKind::Property ? properties : npapi).insert(member.name);
  }
  EXPECT_EQ(properties, (std::set<std::string>{"DoMain", "CallBackReady", "QuietNotices"}));
  control.erase("RunPlugin");
  control.insert({"CallDll", "CallTest"});
  EXPECT_EQ(npapi, control);
}

// The plug-in registers its identifiers with the browser in this order, the members added since
// the first 23 after them.
TEST(ScriptMembersTest, NpapiIdentifierTableOrder) {
  const std::vector<std::string> expected = {
      "CallDll",       "CallTest",         "GetActiveVersion",  "openBookingForm",
      "openWendmark",  "getSerialNumber",  "getMacNumber",      "DoMain",
      "CallBackReady", "getPluginLastErr", "alertMsg",          "getPluginAvailable",
      "getItem",       "setItem",          "removeItem",        "clear",
      "containsKey",   "getLocalItem",     "setLocalItem",      "removeLocalItem",
      "clearLocal",    "containsLocalKey", "sendMsgToWendtalk", "getKeys",
      "getLocalKeys",  "QuietNotices"};
  const std::vector<const char*> names = npapiIdentifierNames();
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), expected);
}

}  // namespace
}  // namespace ofc
