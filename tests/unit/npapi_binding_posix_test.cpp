// The plug-in's binding driven in process as a browser drives it, through its exports, instance
// functions and class table, with the script host's browser table: error codes, reference
// counts, the shared connection across instances, the CallBackReady object, and string
// arguments in buffers of exactly their length (the sanitizer builds catch any read past them).
// POSIX only: the plug-in's state uses the system's folders (APPDATA here) and notices, which on
// Windows would be the prefix's folders and real message boxes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "npapi/npapi_types.h"
#include "ofcache/drivers/npapi/browser_functions.h"
#include "ofcache/session/prepared_folder.h"
#include "store/connection.h"
#include "test_support.h"

using namespace ofc::np;

extern "C" {
NPError NP_ENTRY_CALL NP_GetEntryPoints(NPPluginFuncs* pluginFuncs);
NPError NP_ENTRY_CALL NP_Initialize(NPNetscapeFuncs* browserFuncs);
NPError NP_ENTRY_CALL NP_Shutdown();
const char* NP_TABLE_CALL NP_GetMIMEDescription();
}

namespace ofc {
namespace {

char kMime[] = "application/quorvaneOfflineCache-plugin";

// A string argument in a heap buffer of exactly its length: no NUL after it.
class ExactString {
 public:
  explicit ExactString(const std::string& text)
      : bytes_(std::make_unique<char[]>(text.size())), size_(text.size()) {
    std::copy(text.begin(), text.end(), bytes_.get());
  }
  NPVariant variant() const {
    NPVariant v{};
    v.type = NPVariantType::String;
    v.value.stringValue = NPString{bytes_.get(), static_cast<uint32_t>(size_)};
    return v;
  }

 private:
  std::unique_ptr<char[]> bytes_;
  size_t size_;
};

NPVariant boolean(bool value) {
  NPVariant v{};
  v.type = NPVariantType::Bool;
  v.value.boolValue = value;
  return v;
}

class NpapiBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* previous = std::getenv("APPDATA");
    if (previous) previousAppData_ = previous;
    setenv("APPDATA", folder_.path().c_str(), 1);
    std::string error;
    ASSERT_TRUE(prepareDatabase(folder_.path() + "Quorvane/Plugin", error)) << error;
    plugin_.size = sizeof plugin_;
    ASSERT_EQ(NP_GetEntryPoints(&plugin_), kNoError);
    browser_ = browser::functionTable();
    ASSERT_EQ(NP_Initialize(&browser_), kNoError);
  }

  void TearDown() override {
    for (auto& instance : instances_) {
      if (instance->pdata) plugin_.destroy(instance.get(), nullptr);
    }
    if (previousAppData_) {
      setenv("APPDATA", previousAppData_->c_str(), 1);
    } else {
      unsetenv("APPDATA");
    }
  }

  NPP newInstance(std::vector<std::string> names, std::vector<std::string> values) {
    instances_.push_back(std::make_unique<NPInstance>());
    NPP npp = instances_.back().get();
    std::vector<char*> argn;
    std::vector<char*> argv;
    for (size_t i = 0; i < names.size(); ++i) {
      argn.push_back(names[i].data());
      argv.push_back(values[i].data());
    }
    EXPECT_EQ(plugin_.newp(kMime, npp, 1, static_cast<int16_t>(argn.size()), argn.data(),
                           argv.data(), nullptr),
              kNoError);
    return npp;
  }

  NPObject* scriptable(NPP npp) {
    NPObject* object = nullptr;
    EXPECT_EQ(plugin_.getvalue(npp, kPluginScriptableNPObject, &object), kNoError);
    return object;
  }

  // The call's result as text: "void", a boolean, a number or the string.
  std::string invoke(NPObject* object, const char* name, const std::vector<NPVariant>& args) {
    NPVariant result{};
    const bool ok = object->_class->invoke(object, browser::identifier(name), args.data(),
                                           static_cast<uint32_t>(args.size()), &result);
    if (!ok) return "failed";
    std::string text = "void";
    if (result.type == NPVariantType::Bool) text = result.value.boolValue ? "true" : "false";
    if (result.type == NPVariantType::Int32) text = std::to_string(result.value.intValue);
    if (result.type == NPVariantType::String) {
      EXPECT_TRUE(browser::isAllocated(result.value.stringValue.UTF8Characters));
      text =
          std::string(result.value.stringValue.UTF8Characters, result.value.stringValue.UTF8Length);
    }
    browser::releaseVariantValue(result);
    return text;
  }

  test::TempFolder folder_;
  std::optional<std::string> previousAppData_;
  NPPluginFuncs plugin_{};
  NPNetscapeFuncs browser_{};
  std::vector<std::unique_ptr<NPInstance>> instances_;
};

TEST_F(NpapiBindingTest, EntryPointsAndNullInstances) {
  EXPECT_EQ(NP_GetEntryPoints(nullptr), kInvalidFunctableError);
  EXPECT_EQ(NP_Initialize(nullptr), kInvalidFunctableError);
  NPNetscapeFuncs newer = browser::functionTable();
  newer.version = 0x0100;
  EXPECT_EQ(NP_Initialize(&newer), kIncompatibleVersionError);
  EXPECT_EQ(NP_Shutdown(), kNoError);
  EXPECT_STREQ(NP_GetMIMEDescription(),
               "application/quorvaneOfflineCache-plugin:*.*:Quorvane Plugin");
  EXPECT_EQ(plugin_.version, kPluginTableVersion);
  EXPECT_EQ(plugin_.size, sizeof plugin_);

  // A table declared smaller than ours gets only the entries that fit in it.
  NPPluginFuncs small{};
  small.size = offsetof(NPPluginFuncs, destroy);
  ASSERT_EQ(NP_GetEntryPoints(&small), kNoError);
  EXPECT_NE(small.newp, nullptr);
  EXPECT_EQ(small.destroy, nullptr);

  NPObject* object = nullptr;
  EXPECT_EQ(plugin_.newp(kMime, nullptr, 1, 0, nullptr, nullptr, nullptr), kInvalidInstanceError);
  EXPECT_EQ(plugin_.destroy(nullptr, nullptr), kInvalidInstanceError);
  EXPECT_EQ(plugin_.getvalue(nullptr, kPluginScriptableNPObject, &object), kInvalidInstanceError);
  EXPECT_EQ(plugin_.setwindow(nullptr, nullptr), kInvalidInstanceError);
  EXPECT_EQ(plugin_.writeready(nullptr, nullptr), kInvalidInstanceError);
  NPInstance bare{};
  EXPECT_EQ(plugin_.getvalue(&bare, kPluginScriptableNPObject, &object), kGenericError);
  EXPECT_EQ(plugin_.write(&bare, nullptr, 0, 77, nullptr), 77);
}

TEST_F(NpapiBindingTest, TheObjectGoesWithItsInstanceOnceTheBrowserLetsGo) {
  const size_t before = browser::liveObjectCount();
  NPP withDomain = newInstance({"DoMain"}, {"a.com"});
  // The DoMain parameter created the object during creation.
  EXPECT_EQ(browser::liveObjectCount(), before + 1);
  NPP without = newInstance({"other"}, {"x"});
  EXPECT_EQ(browser::liveObjectCount(), before + 1);

  NPObject* first = scriptable(withDomain);
  NPObject* second = scriptable(without);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->referenceCount, 2u);
  EXPECT_EQ(second->referenceCount, 2u);
  NPObject* again = scriptable(withDomain);
  EXPECT_EQ(again, first);
  EXPECT_EQ(first->referenceCount, 3u);
  browser::release(again);

  // While the browser still holds the object, destroying the instance leaves it alive.
  EXPECT_EQ(plugin_.destroy(withDomain, nullptr), kNoError);
  EXPECT_TRUE(browser::isLive(first));
  browser::release(first);
  EXPECT_FALSE(browser::isLive(first));

  // The other instance's object keeps the shared connection.
  const ExactString key("k");
  const ExactString value("v");
  EXPECT_EQ(invoke(second, "setItem", {key.variant(), value.variant()}), "true");
  EXPECT_EQ(invoke(second, "getItem", {key.variant()}), "v");
  browser::release(second);
  EXPECT_EQ(plugin_.destroy(without, nullptr), kNoError);
  EXPECT_FALSE(browser::isLive(second));
}

TEST_F(NpapiBindingTest, ArgumentsAndResultsCrossAsVariants) {
  NPP npp = newInstance({"DoMain", "DoMain"}, {std::string(200, 'd'), "ignored.com"});
  NPObject* object = scriptable(npp);
  ASSERT_NE(object, nullptr);
  // One reference for the instance however many DoMain parameters, one for the browser.
  EXPECT_EQ(object->referenceCount, 2u);

  const ExactString key("中文键");
  const ExactString value("值 and more");
  EXPECT_EQ(invoke(object, "setItem", {key.variant(), value.variant(), boolean(true)}), "true");
  EXPECT_EQ(invoke(object, "getItem", {key.variant(), boolean(true)}), "值 and more");
  EXPECT_EQ(invoke(object, "getItem", {key.variant(), key.variant()}), "void");
  EXPECT_EQ(invoke(object, "GetActiveVersion", {}), "101");
  EXPECT_EQ(invoke(object, "alertMsg", {value.variant()}), "failed");
  EXPECT_EQ(invoke(object, "noSuchMethod", {}), "failed");
  EXPECT_EQ(invoke(object, "removeItem", {key.variant()}), "false");
  EXPECT_EQ(invoke(object, "getPluginLastErr", {boolean(true)}), "查询表项不存在。");
  EXPECT_EQ(invoke(object, "getPluginLastErr", {}), "");

  NPClass* type = object->_class;
  EXPECT_TRUE(type->hasMethod(object, browser::identifier("containsLocalKey")));
  EXPECT_FALSE(type->hasMethod(object, browser::identifier("DoMain")));
  EXPECT_FALSE(type->hasMethod(object, browser::identifier("RunPlugin")));
  EXPECT_TRUE(type->hasProperty(object, browser::identifier("CallBackReady")));
  NPVariant read{};
  ASSERT_TRUE(type->getProperty(object, browser::identifier("DoMain"), &read));
  EXPECT_EQ(read.type, NPVariantType::Int32);
  EXPECT_EQ(read.value.intValue, 100);
  NPVariant answer{};
  ASSERT_TRUE(type->invokeDefault(object, nullptr, 0, &answer));
  EXPECT_EQ(
      std::string(answer.value.stringValue.UTF8Characters, answer.value.stringValue.UTF8Length),
      "default method return val");
  browser::releaseVariantValue(answer);

  const ExactString domain("b.com");
  const NPVariant domainValue = domain.variant();
  EXPECT_TRUE(type->setProperty(object, browser::identifier("DoMain"), &domainValue));
  EXPECT_FALSE(type->setProperty(object, browser::identifier("Other"), &domainValue));

  // The first CallBackReady object is kept with a reference of the plug-in's; later ones are
  // accepted and not kept.
  NPObject* callback = browser::createPageObject();
  NPObject* later = browser::createPageObject();
  NPVariant callbackValue{};
  callbackValue.type = NPVariantType::Object;
  callbackValue.value.objectValue = callback;
  EXPECT_FALSE(type->setProperty(object, browser::identifier("CallBackReady"), &domainValue));
  EXPECT_TRUE(type->setProperty(object, browser::identifier("CallBackReady"), &callbackValue));
  EXPECT_EQ(callback->referenceCount, 2u);
  EXPECT_EQ(invoke(object, "getPluginLastErr", {}), "Callback");
  callbackValue.value.objectValue = later;
  EXPECT_TRUE(type->setProperty(object, browser::identifier("CallBackReady"), &callbackValue));
  EXPECT_EQ(later->referenceCount, 1u);
  browser::release(later);
  browser::release(callback);
  EXPECT_TRUE(browser::isLive(callback));

  browser::release(object);
}

// The plug-in asks the browser, not the page, where it is: window.location.href through the
// browser's functions, each object it got back released.
TEST_F(NpapiBindingTest, TheSiteLockReadsThePageFromTheBrowser) {
  std::ofstream(folder_.path() + "Quorvane/Plugin/ofcache.ini")
      << "[sitelock]\r\nallow=*.example.com\r\n";
  struct Case {
    std::optional<std::string> page;
    const char* stored;
    const char* lastErr;
  };
  const std::vector<Case> cases = {
      {std::string("https://app.example.com/page"), "true", ""},
      {std::string("https://evil.net/"), "false",
       "当前网页（evil.net）不在允许使用本插件的站点之列，插件拒绝服务。"},
      {std::string(""), "false", "无法取得当前网页的地址，插件拒绝服务。"},
      {std::nullopt, "false", "无法取得当前网页的地址，插件拒绝服务。"},
  };
  for (const Case& c : cases) {
    browser::setPageAddress(c.page);
    const size_t before = browser::liveObjectCount();
    NPObject* object = scriptable(newInstance({"DoMain"}, {"a.com"}));
    EXPECT_EQ(browser::liveObjectCount(), before + 1) << c.lastErr;
    invoke(object, "getPluginLastErr", {boolean(true)});  // the process's text of earlier tests
    const ExactString key("k");
    const ExactString value("v");
    EXPECT_EQ(invoke(object, "setItem", {key.variant(), value.variant()}), c.stored) << c.lastErr;
    EXPECT_EQ(invoke(object, "getPluginLastErr", {boolean(true)}), c.lastErr);
    browser::release(object);
  }
  browser::setPageAddress(std::nullopt);
}

// The document's origin, which the browser gives and the page cannot rewrite, decides over what
// the page's location says; only a browser that gives none leaves it to the location. Domain
// binding takes the same host.
TEST_F(NpapiBindingTest, TheDocumentOriginDecidesOverTheLocation) {
  std::ofstream(folder_.path() + "Quorvane/Plugin/ofcache.ini")
      << "[sitelock]\r\nallow=*.good.example\r\nbindDomain=1\r\n";
  struct Case {
    const char* location;
    std::optional<std::string> origin;
    const char* stored;
    const char* lastErr;
    const char* boundDomain;  // where the item went
  };
  const char* kRefusedEvil = "当前网页（evil.example）不在允许使用本插件的站点之列，插件拒绝服务。";
  const std::vector<Case> cases = {
      {"https://www.good.example/app", std::string("https://evil.example"), "false", kRefusedEvil,
       nullptr},
      {"https://evil.example/app", std::string("https://shop.good.example:8443"), "true", "",
       "shop.good.example"},
      {"https://evil.example/app", std::nullopt, "false", kRefusedEvil, nullptr},
      {"https://www.good.example/app", std::nullopt, "true", "", "www.good.example"},
      {"https://www.good.example/app", std::string("null"), "false",
       "无法取得当前网页的地址，插件拒绝服务。", nullptr},
  };
  for (const Case& c : cases) {
    browser::setPageAddress(std::string(c.location));
    browser::setDocumentOrigin(c.origin);
    NPObject* object = scriptable(newInstance({"DoMain"}, {"other.org"}));
    invoke(object, "getPluginLastErr", {boolean(true)});
    const ExactString key("k");
    const ExactString value("v");
    EXPECT_EQ(invoke(object, "setItem", {key.variant(), value.variant()}), c.stored) << c.location;
    EXPECT_EQ(invoke(object, "getPluginLastErr", {boolean(true)}), c.lastErr) << c.location;
    if (c.boundDomain) {
      // The item was written before the call answered; the object's heartbeat may be writing.
      Connection store;
      ASSERT_TRUE(store.open(folder_.path() + "Quorvane/Plugin/ofcache.db"));
      ASSERT_EQ(store.exec("pragma busy_timeout=5000"), 0);
      Rows rows;
      ASSERT_EQ(store.query("SELECT domain FROM offline_cache WHERE key='k'", rows), 0);
      ASSERT_EQ(rows.size(), 1u) << c.location;
      EXPECT_EQ(rows[0][0], std::optional<std::string>(c.boundDomain)) << c.location;
      ASSERT_EQ(store.exec("DELETE FROM offline_cache"), 0);
    }
    browser::release(object);
  }
  browser::setPageAddress(std::nullopt);
  browser::setDocumentOrigin(std::nullopt);
}

TEST(BrowserOriginTest, BrowsersDeriveTheOriginFromTheAddress) {
  EXPECT_EQ(browser::originOf("https://app.example.com:8443/a/b?c#d"),
            std::optional<std::string>("https://app.example.com:8443"));
  EXPECT_EQ(browser::originOf("http://a.com"), std::optional<std::string>("http://a.com"));
  EXPECT_EQ(browser::originOf("http://a.com?x"), std::optional<std::string>("http://a.com"));
  EXPECT_EQ(browser::originOf("about:blank"), std::nullopt);
  EXPECT_EQ(browser::originOf(""), std::nullopt);
}

}  // namespace
}  // namespace ofc
