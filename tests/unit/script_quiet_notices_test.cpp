// A page that asks the NPAPI plug-in for quiet notices (the element parameter QuietNotices=true,
// or the property QuietNotices set to true) sees no message box, from its object's activation
// on; every failure still reaches the last-error text as it would with the box. Pages that did
// not ask, in the same process, see the boxes as ever, and writing false brings them back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flavour_param.h"
#include "script/npapi_methods.h"
#include "test_support.h"

namespace ofc::test {
namespace {

constexpr const char* kNotFound = "查询表项不存在。";

ScriptValue S(const std::string& text) {
  return ScriptValue::makeString(text);
}
ScriptValue B(bool value) {
  return ScriptValue::makeBool(value);
}

// The calls that show a box on a fresh store: a missing item in each of the methods that report
// one, and the two test members.
struct BoxCase {
  const char* name;
  const char* method;
  NpapiMethods::Args args;
  const char* lastError;
};

std::vector<BoxCase> boxCases() {
  return {
      {"getItem", "getItem", {S("missing")}, kNotFound},
      {"getLocalItem", "getLocalItem", {S("missing")}, kNotFound},
      {"containsLocalKey", "containsLocalKey", {S("missing")}, kNotFound},
      {"removeLocalItem with bGlobal", "removeLocalItem", {S("missing"), B(false)}, kNotFound},
      {"removeItem of one argument", "removeItem", {S("missing")}, kNotFound},
      {"containsKey of one argument", "containsKey", {S("missing")}, kNotFound},
      {"CallTest", "CallTest", {}, "CallTest--1"},
      {"CallDll", "CallDll", {}, "CallDll--1"},
  };
}

// Runs every box case on the object; each must leave its text, with a box exactly when loud.
void expectBoxes(TestProcess& p, NpapiMethods& object, bool loud) {
  for (const BoxCase& c : boxCases()) {
    SCOPED_TRACE(std::string(c.name) + (loud ? ", boxes shown" : ", quiet"));
    clearReports(p);
    ScriptValue result;
    EXPECT_TRUE(object.invoke(c.method, c.args, result));
    EXPECT_EQ(lastError(p), c.lastError);
    const std::vector<RecordedNotice> boxes = p.notices().take();
    ASSERT_EQ(boxes.size(), loud ? 1u : 0u);
    if (loud) {
      EXPECT_EQ(boxes[0].text, c.lastError);
    }
  }
}

TEST(QuietNoticesTest, TheParameterValue) {
  for (const char* asks : {"true", "TRUE", "True"}) {
    EXPECT_TRUE(NpapiMethods::asksQuietNotices(asks)) << asks;
  }
  for (const char* doesNot : {"", "false", "1", "yes", "true ", " true", "truth"}) {
    EXPECT_FALSE(NpapiMethods::asksQuietNotices(doesNot)) << doesNot;
  }
}

TEST(QuietNoticesTest, AnElementThatAskedShowsNoBoxAndAnotherStillDoes) {
  TestProcess p(Flavour::npapi());
  NpapiMethods quiet(p.process(), "a.com", {}, true);
  NpapiMethods loud(p.process(), "a.com");
  expectBoxes(p, quiet, false);
  expectBoxes(p, loud, true);
  expectBoxes(p, quiet, false);

  ScriptValue value;
  ASSERT_TRUE(quiet.getProperty("QuietNotices", value));
  EXPECT_TRUE(value.isBool() && value.boolValue);
  ASSERT_TRUE(loud.getProperty("QuietNotices", value));
  EXPECT_TRUE(value.isBool() && !value.boolValue);
}

TEST(QuietNoticesTest, ThePropertySwitchesTheBoxesOffAndOn) {
  TestProcess p(Flavour::npapi());
  NpapiMethods object(p.process(), "a.com");
  EXPECT_TRUE(object.hasProperty("QuietNotices"));
  EXPECT_FALSE(object.hasMethod("QuietNotices"));
  EXPECT_EQ(object.setProperty("QuietNotices", S("true")), PropertyWrite::Refused)
      << "only a boolean is taken";
  expectBoxes(p, object, true);
  EXPECT_EQ(object.setProperty("QuietNotices", B(true)), PropertyWrite::Taken);
  expectBoxes(p, object, false);
  EXPECT_EQ(object.setProperty("QuietNotices", B(false)), PropertyWrite::Taken);
  expectBoxes(p, object, true);
}

// The activation's own box (a store that cannot be opened) is quiet too, its text kept.
TEST(QuietNoticesTest, TheActivationOfAQuietElementShowsNoBox) {
  TestProcess p(Flavour::npapi());
  p.cacheStore().setStoreFolderOverride(p.storeFolder() + "missing/");
  NpapiMethods quiet(p.process(), "a.com", {}, true);
  EXPECT_TRUE(p.notices().take().empty());
  EXPECT_NE(lastError(p), "");
  NpapiMethods loud(p.process(), "a.com");
  const std::vector<RecordedNotice> boxes = p.notices().take();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, std::optional<std::string>("tipO"));
}

// The one question the plug-in asks (whether to fetch a missing companion program) gets no box
// while quiet and counts as declined.
TEST(QuietNoticesTest, AQuestionIsDeclinedWithoutABox) {
  TestProcess p(Flavour::npapi());
  p.process().messages().setQuiet(true);
  EXPECT_EQ(p.process().messages().showNotice("question?", "caption", kNoticeOkCancel),
            kButtonCancel);
  EXPECT_EQ(p.process().messages().showNotice("notice", "caption", kNoticeOk), kButtonOk);
  p.process().messages().setQuiet(false);
  EXPECT_TRUE(p.notices().take().empty());
  EXPECT_EQ(lastError(p), "notice");
}

}  // namespace
}  // namespace ofc::test
