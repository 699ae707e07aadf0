/*
 * Adapts both plug-in flavours to the StressPage interface. ControlPage passes UTF-16 keys and
 * values to ControlMethods and reads integer or automation results. ObjectPage builds ScriptValue
 * argument lists for NpapiMethods and accepts only a true bool as success. StressLibrary holds the
 * ProcessState whose flavour openStressPage reads to pick between them.
 */
#include "stress_page.h"

#include "platform/platform.h"
#include "script/control_methods.h"
#include "script/npapi_methods.h"

namespace ofc {
namespace {

// Both adapters pass this with every local write, so local items get the same lifetime whichever
// flavour wrote them.
constexpr int kLocalLifetime = 0;

class ControlPage : public StressPage {
 public:
  // DoMain is set before the window-created step, so that step runs with the page's domain already
  // in place.
  ControlPage(StressLibrary& library, const std::string& domain) : control_(library.process()) {
    control_.setDoMain(utf8ToUtf16(domain));
    control_.onWindowCreated();
  }

  bool set(const ItemRef& item, const std::string& value) override {
    const std::u16string key = utf8ToUtf16(item.key);
    const std::u16string text = utf8ToUtf16(value);
    const int result = item.scope == Scope::Session
                           ? control_.setItem(key, text, item.bGlobal)
                           : control_.setLocalItem(key, text, item.bGlobal, kLocalLifetime);
    // setItem and setLocalItem signal success as 1, whereas remove and clear are compared with
    // kAutomationTrue.
    return result == 1;
  }
  std::string get(const ItemRef& item) override {
    const std::u16string key = utf8ToUtf16(item.key);
    return utf16ToUtf8(item.scope == Scope::Session ? control_.getItem(key, item.bGlobal)
                                                    : control_.getLocalItem(key, item.bGlobal));
  }
  bool remove(const ItemRef& item) override {
    const std::u16string key = utf8ToUtf16(item.key);
    return (item.scope == Scope::Session
                ? control_.removeItem(key, item.bGlobal)
                : control_.removeLocalItem(key, item.bGlobal)) == kAutomationTrue;
  }
  bool clear(bool bGlobal, Scope scope) override {
    return (scope == Scope::Session ? control_.clear(bGlobal) : control_.clearLocal(bGlobal)) ==
           kAutomationTrue;
  }
  // Passing true asks for the text to be cleared as it is read, which gives takeLastError its
  // emptied contract.
  std::string takeLastError() override { return utf16ToUtf8(control_.getPluginLastErr(true)); }

 private:
  ControlMethods control_;
};

class ObjectPage : public StressPage {
 public:
  ObjectPage(StressLibrary& library, const std::string& domain)
      : object_(library.process(), domain) {}

  bool set(const ItemRef& item, const std::string& value) override {
    NpapiMethods::Args args = {ScriptValue::makeString(item.key), ScriptValue::makeString(value),
                               ScriptValue::makeBool(item.bGlobal)};
    // Session writes take key, value and the global flag; local writes append the lifetime as a
    // fourth argument.
    if (item.scope == Scope::Session) return truth(object_.setItem(args));
    args.push_back(ScriptValue::makeInt(kLocalLifetime));
    return truth(object_.setLocalItem(args));
  }
  std::string get(const ItemRef& item) override {
    const NpapiMethods::Args args = keyArgs(item);
    const ScriptValue value =
        item.scope == Scope::Session ? object_.getItem(args) : object_.getLocalItem(args);
    return value.stringValue;
  }
  bool remove(const ItemRef& item) override {
    const NpapiMethods::Args args = keyArgs(item);
    return truth(item.scope == Scope::Session ? object_.removeItem(args)
                                              : object_.removeLocalItem(args));
  }
  bool clear(bool bGlobal, Scope scope) override {
    return truth(object_.clear({ScriptValue::makeBool(bGlobal)}, scope));
  }
  std::string takeLastError() override {
    return object_.getPluginLastErr({ScriptValue::makeBool(true)}).stringValue;
  }

 private:
  static NpapiMethods::Args keyArgs(const ItemRef& item) {
    return {ScriptValue::makeString(item.key), ScriptValue::makeBool(item.bGlobal)};
  }
  // A non-bool result counts as failure, just as false does.
  static bool truth(const ScriptValue& value) { return value.isBool() && value.boolValue; }

  NpapiMethods object_;
};

}  // namespace

// The recording fakes take the platform's message boxes and diagnostic lines, and the folder
// override points the store at the command's own folder.
StressLibrary::StressLibrary(FlavourKind flavour, const std::string& storeFolder) {
  Platform platform = systemPlatform();
  platform.notices = &notices_;
  platform.output = &output_;
  platform.errors = &errors_;
  process_ = std::make_unique<ProcessState>(
      flavour == FlavourKind::Npapi ? Flavour::npapi() : Flavour::activeX(), platform);
  process_->store().setStoreFolderOverride(storeFolder);
}

// Each take() hands back and discards what was recorded, so memory stays flat over a long run.
void StressLibrary::drain() {
  notices_.take();
  output_.take();
  errors_.take();
}

// An npapi process gets a scriptable object; every other flavour gets a control.
std::unique_ptr<StressPage> openStressPage(StressLibrary& library, const std::string& domain) {
  if (library.process().flavour().isNpapi()) {
    return std::make_unique<ObjectPage>(library, domain);
  }
  return std::make_unique<ControlPage>(library, domain);
}

}  // namespace ofc
