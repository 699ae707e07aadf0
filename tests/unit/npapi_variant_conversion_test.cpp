// Browser variants to script values and back: strings read within the length the browser gave,
// objects and unknown types, and string results in buffers of the browser's allocator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "npapi/variant_conversion.h"

namespace ofc::np {
namespace {

NPVariant stringVariant(const char* characters, uint32_t length) {
  NPVariant variant{};
  variant.type = NPVariantType::String;
  variant.value.stringValue = NPString{characters, length};
  return variant;
}

TEST(NpapiVariantConversionTest, StringsAreReadWithinTheirLength) {
  // No NUL ends the browser's text: the bytes after the length are not the argument's.
  const char bytes[] = {'k', 'e', 'y', 'X', 'Y', 'Z'};
  EXPECT_EQ(fromVariant(stringVariant(bytes, 3)).stringValue, "key");
  // A NUL inside the length is part of the text; the method layer decides what it means.
  EXPECT_EQ(fromVariant(stringVariant("a\0b", 3)).stringValue, std::string("a\0b", 3));
  EXPECT_EQ(fromVariant(stringVariant(bytes, 0)).stringValue, "");
  // A length without characters reads nothing.
  const ScriptValue missing = fromVariant(stringVariant(nullptr, 5));
  EXPECT_TRUE(missing.isString());
  EXPECT_EQ(missing.stringValue, "");
}

TEST(NpapiVariantConversionTest, ScalarsObjectsAndUnknownTypes) {
  NPObject object{nullptr, 1};
  struct Case {
    NPVariant variant;
    ScriptValue::Type type;
  };
  std::vector<Case> cases(7);
  cases[0].variant.type = NPVariantType::Void;
  cases[0].type = ScriptValue::Type::Void;
  cases[1].variant.type = NPVariantType::Null;
  cases[1].type = ScriptValue::Type::Null;
  cases[2].variant.type = NPVariantType::Object;
  cases[2].variant.value.objectValue = &object;
  cases[2].type = ScriptValue::Type::Object;
  cases[3].variant.type = static_cast<NPVariantType>(99);
  cases[3].type = ScriptValue::Type::Void;
  cases[4].variant.type = NPVariantType::Int32;
  cases[4].variant.value.intValue = -7;
  cases[4].type = ScriptValue::Type::Int32;
  cases[5].variant.type = NPVariantType::Double;
  cases[5].variant.value.doubleValue = 2.9;
  cases[5].type = ScriptValue::Type::Double;
  cases[6].variant.type = NPVariantType::Object;
  cases[6].variant.value.objectValue = nullptr;
  cases[6].type = ScriptValue::Type::Null;
  for (const Case& c : cases) {
    EXPECT_EQ(fromVariant(c.variant).type, c.type) << static_cast<int>(c.variant.type);
  }
  EXPECT_EQ(fromVariant(cases[4].variant).intValue, -7);
  EXPECT_EQ(fromVariant(cases[5].variant).doubleValue, 2.9);
  NPVariant yes{};
  yes.type = NPVariantType::Bool;
  yes.value.boolValue = true;
  EXPECT_TRUE(fromVariant(yes).boolValue);
}

TEST(NpapiVariantConversionTest, NoArrayMeansNoArguments) {
  EXPECT_TRUE(fromVariants(nullptr, 3).empty());
  const NPVariant args[2] = {stringVariant("k", 1), stringVariant("v", 1)};
  const std::vector<ScriptValue> values = fromVariants(args, 2);
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[1].stringValue, "v");
}

// The browser's allocator: records what was asked for, fails when told to.
std::vector<uint32_t> requested;
bool allocationFails = false;

void* NP_TABLE_CALL recordingAlloc(uint32_t size) {
  requested.push_back(size);
  return allocationFails ? nullptr : std::malloc(size);
}

class NpapiResultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    requested.clear();
    allocationFails = false;
  }
};

TEST_F(NpapiResultTest, StringResultsGoIntoTheBrowsersBufferWhole) {
  // Far beyond any staging size: nothing is cut.
  const std::string text = std::string(400000, 'x') + "中文";
  NPVariant result{};
  ASSERT_TRUE(toVariant(ScriptValue::makeString(text), recordingAlloc, result));
  ASSERT_EQ(result.type, NPVariantType::String);
  const NPString& out = result.value.stringValue;
  EXPECT_EQ(out.UTF8Length, text.size());
  EXPECT_EQ(std::string(out.UTF8Characters, out.UTF8Length), text);
  // One byte more than the text, for a NUL after it.
  ASSERT_EQ(requested, std::vector<uint32_t>{static_cast<uint32_t>(text.size() + 1)});
  EXPECT_EQ(out.UTF8Characters[out.UTF8Length], '\0');
  std::free(const_cast<char*>(out.UTF8Characters));
}

TEST_F(NpapiResultTest, AFailedAllocationFailsAndLeavesTheResult) {
  allocationFails = true;
  NPVariant result{};
  result.type = NPVariantType::Int32;
  result.value.intValue = 5;
  EXPECT_FALSE(toVariant(ScriptValue::makeString("text"), recordingAlloc, result));
  EXPECT_EQ(result.type, NPVariantType::Int32);
  EXPECT_EQ(result.value.intValue, 5);
  EXPECT_FALSE(toVariant(ScriptValue::makeString("text"), nullptr, result));
}

TEST_F(NpapiResultTest, ScalarResultsNeedNoBuffer) {
  NPVariant result{};
  ASSERT_TRUE(toVariant(ScriptValue::makeBool(true), recordingAlloc, result));
  EXPECT_EQ(result.type, NPVariantType::Bool);
  EXPECT_TRUE(result.value.boolValue);
  ASSERT_TRUE(toVariant(ScriptValue::makeInt(101), recordingAlloc, result));
  EXPECT_EQ(result.type, NPVariantType::Int32);
  EXPECT_EQ(result.value.intValue, 101);
  ASSERT_TRUE(toVariant(ScriptValue::makeDouble(-1.5), recordingAlloc, result));
  EXPECT_EQ(result.type, NPVariantType::Double);
  EXPECT_EQ(result.value.doubleValue, -1.5);
  ASSERT_TRUE(toVariant(ScriptValue(), recordingAlloc, result));
  EXPECT_EQ(result.type, NPVariantType::Void);
  EXPECT_TRUE(requested.empty());
}

}  // namespace
}  // namespace ofc::np
