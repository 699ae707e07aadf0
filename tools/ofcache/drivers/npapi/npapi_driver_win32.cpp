/*
 * The Driver loads the plug-in library, checks its exports, entry points and refusals, and creates
 * the first instance from the element parameters. After that, each host line becomes
 * hasMethod/invoke, invokeDefault, getProperty or setProperty on the current instance's scriptable
 * object. Arguments builds variants as script passes them, and resultOf turns a result back into
 * JSON and releases the browser's copy. Each check uses expect, which fails the line as Broken.
 * Instances stay in the vector in creation order even after destruction, so their indices never
 * shift, and current_ names one of them.
 */
#include <windows.h>

#include <cstdio>

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "browser_functions.h"
#include "npapi/npapi_types.h"
#include "npapi_driver.h"
#include "ofcache/drivers/box_watcher.h"
#include "ofcache/drivers/captured_output.h"
#include "ofcache/drivers/driver_lines.h"
#include "ofcache/session/answer_line.h"
#include "platform/code_pages.h"

namespace ofc {
namespace {

using Json = nlohmann::ordered_json;
using namespace np;

constexpr char kMimeType[] = "application/quorvaneOfflineCache-plugin";
constexpr uint16_t kEmbedded = 1;

struct Instance {
  NPInstance npp{};
  NPObject* object = nullptr;  // the browser's reference
  bool live = true;
};

// Arguments as script passes them. Each string lies in a buffer of its own with a mark after
// its bytes and no NUL, so a plug-in that reads past the length reads the mark.
class Arguments {
 public:
  void add(const Json& value) {
    NPVariant variant{};
    if (value.is_string()) {
      const std::string text = value.get<std::string>();
      // The buffer has one byte more than the text, to hold the mark.
      auto buffer = std::make_unique<char[]>(text.size() + 1);
      std::copy(text.begin(), text.end(), buffer.get());
      buffer[text.size()] = '#';
      variant.type = NPVariantType::String;
      variant.value.stringValue = NPString{buffer.get(), static_cast<uint32_t>(text.size())};
      strings_.push_back(std::move(buffer));
    } else if (value.is_boolean()) {
      variant.type = NPVariantType::Bool;
      variant.value.boolValue = value.get<bool>();
    } else if (value.is_number_integer() && value.get<long long>() >= INT32_MIN &&
               value.get<long long>() <= INT32_MAX) {
      variant.type = NPVariantType::Int32;
      variant.value.intValue = static_cast<int32_t>(value.get<long long>());
    } else if (value.is_number()) {
      variant.type = NPVariantType::Double;
      variant.value.doubleValue = value.get<double>();
    } else if (value.is_null()) {
      variant.type = NPVariantType::Null;
    } else if (value.is_object()) {
      variant.type = NPVariantType::Object;
      // A JSON object's contents are ignored. It becomes a new plain page object whose one
      // reference the destructor releases.
      variant.value.objectValue = browser::createPageObject();
    } else {
      throw BadLine("arrays cannot be passed to the plug-in");
    }
    variants_.push_back(variant);
  }
  // With no arguments the pointer is null and the count is 0.
  const NPVariant* data() const { return variants_.empty() ? nullptr : variants_.data(); }
  uint32_t count() const { return static_cast<uint32_t>(variants_.size()); }
  ~Arguments() {
    for (NPVariant& variant : variants_) {
      if (variant.type == NPVariantType::Object) browser::release(variant.value.objectValue);
    }
  }

 private:
  std::vector<NPVariant> variants_;
  std::vector<std::unique_ptr<char[]>> strings_;
};

// A result as script sees it; the browser's copy is released afterwards.
Json resultOf(NPVariant& variant) {
  Json result = nullptr;
  switch (variant.type) {
    case NPVariantType::Bool:
      result = variant.value.boolValue;
      break;
    case NPVariantType::Int32:
      result = variant.value.intValue;
      break;
    case NPVariantType::Double:
      result = variant.value.doubleValue;
      break;
    case NPVariantType::String: {
      const NPString& text = variant.value.stringValue;
      // A zero-length string may carry any pointer. Otherwise the bytes must be a live memalloc
      // buffer, because the release below memfrees them.
      expect(text.UTF8Length == 0 || browser::isAllocated(text.UTF8Characters),
             "a string result was not allocated with NPN_MemAlloc");
      result = std::string(text.UTF8Characters, text.UTF8Length);
      break;
    }
    case NPVariantType::Void:
    case NPVariantType::Null:
    // Void, null and object results all come back as JSON null.
    case NPVariantType::Object:
      break;
  }
  // This frees the string buffer or drops the object reference that the plug-in handed over.
  browser::releaseVariantValue(variant);
  return result;
}

class Driver : private DirectiveSession {
 public:
  explicit Driver(const HostOptions& options) {
    // The page address and origin are set before any plug-in code runs, so getvalue answers the
    // same way from the very first call.
    browser::setPageAddress(options.pageUrl);
    if (options.pageOrigin) {
      // An origin of "none" stops getvalue from answering the origin, and any other text is
      // answered as it is. Without the option, the origin follows the page URL through originOf.
      browser::setDocumentOrigin(*options.pageOrigin == "none"
                                     ? std::nullopt
                                     : std::optional<std::string>(*options.pageOrigin));
    } else {
      browser::setDocumentOrigin(options.pageUrl ? browser::originOf(*options.pageUrl)
                                                 : std::nullopt);
    }
    load(options.pluginPath);
    createInstance(options.parameters);
  }

  // Live instances are destroyed first, then NP_Shutdown runs, then the library is unloaded; all
  // of these calls run code inside the module.
  ~Driver() {
    for (size_t i = 0; i < instances_.size(); ++i) {
      if (instances_[i]->live) destroyInstanceAt(i);
    }
    shutdown_();
    FreeLibrary(module_);
  }

  std::string handleLine(const std::string& line);

 private:
  template <typename Function>
  Function entry(const char* name) {
    // GetProcAddress returns a generic function pointer, which goes through void* to the requested
    // type.
    auto* address = reinterpret_cast<void*>(GetProcAddress(module_, name));
    if (!address) throw std::runtime_error(std::string("the plug-in does not export ") + name);
    return reinterpret_cast<Function>(address);
  }

  // The directives on the real plug-in: its properties and instances as a browser has them.
  void advanceSeconds(int64_t seconds) override { waitOutSeconds(seconds); }
  void answerBoxesWith(int button) override { boxes_.answerWith(button); }
  void writeUpdateStatus(int status) override { writeUserStoreStatus(status); }
  bool getProperty(const std::string& name, Json& result) override;
  bool setProperty(const std::string& name, const Json& value) override;
  bool hasInstances() const override { return true; }
  Json invokeDefault(const Json& args, bool& ok) override { return call("#default", args, ok); }
  void newInstance(const ElementParameters& parameters) override { createInstance(parameters); }
  void destroyInstance(std::optional<size_t> index) override {
    destroyInstanceAt(index.value_or(current_));
  }
  bool useInstance(size_t index) override;

  void load(const std::string& path);
  void createInstance(const ElementParameters& parameters);
  void destroyInstanceAt(size_t index);
  Instance& current();
  NPObject* liveObject();
  Json call(const std::string& name, const Json& args, bool& ok);
  std::string lastError();

  HMODULE module_ = nullptr;
  NP_ShutdownFunc shutdown_ = nullptr;
  NPPluginFuncs plugin_{};
  NPNetscapeFuncs browser_{};
  std::vector<std::unique_ptr<Instance>> instances_;
  size_t current_ = 0;
  BoxWatcher boxes_;
};

// The MIME type in the library's version resource, read as browsers read it: the string table
// that the resource's first translation names.
std::string versionMimeType(const wchar_t* path) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &handle);
  if (size == 0) return std::string();
  std::vector<char> block(size);
  if (!GetFileVersionInfoW(path, 0, size, block.data())) return std::string();
  void* value = nullptr;
  UINT length = 0;
  // Fewer than 4 bytes cannot hold a language WORD and a code page WORD.
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length) || length < 4) {
    return std::string();
  }
  const auto* translation = static_cast<const WORD*>(value);
  wchar_t key[64];
  // For example, language 0x0409 with code page 0x04b0 gives \StringFileInfo\040904b0\MIMEType.
  swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\MIMEType", translation[0], translation[1]);
  if (!VerQueryValueW(block.data(), key, &value, &length) || length == 0) return std::string();
  const std::wstring text(static_cast<const wchar_t*>(value));
  return utf16ToUtf8(std::u16string(text.begin(), text.end()));
}

void Driver::load(const std::string& path) {
  const std::wstring given = wide(path);
  wchar_t full[MAX_PATH * 4];
  // A full path is needed because LOAD_WITH_ALTERED_SEARCH_PATH searches the library's own folder
  // only when it is given an absolute path.
  const DWORD length = GetFullPathNameW(given.c_str(), MAX_PATH * 4, full, nullptr);
  if (length == 0 || length >= MAX_PATH * 4) throw std::runtime_error("bad plug-in path " + path);
  expect(versionMimeType(full) == kMimeType,
         "the version resource names no MIME type " + std::string(kMimeType));
  // As browsers do: the library finds sqlite3.dll beside itself.
  module_ = LoadLibraryExW(full, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module_) {
    throw std::runtime_error("cannot load " + path + ": error " + std::to_string(GetLastError()));
  }
  const auto getEntryPoints = entry<NP_GetEntryPointsFunc>("NP_GetEntryPoints");
  const auto initialize = entry<NP_InitializeFunc>("NP_Initialize");
  shutdown_ = entry<NP_ShutdownFunc>("NP_Shutdown");
  const auto mimeDescription = entry<NP_GetMIMEDescriptionFunc>("NP_GetMIMEDescription");

  // A null table must get the invalid-functable error before the real call is made.
  expect(getEntryPoints(nullptr) == kInvalidFunctableError, "NP_GetEntryPoints(null) != 3");
  // The size is set before the call, and the plug-in must leave it unchanged.
  plugin_.size = sizeof plugin_;
  expect(getEntryPoints(&plugin_) == kNoError, "NP_GetEntryPoints failed");
  expect(plugin_.size == sizeof plugin_, "NP_GetEntryPoints changed the table's size");
  expect(plugin_.version == kPluginTableVersion, "the instance table's version is not 27");
  expect(plugin_.newp && plugin_.destroy && plugin_.getvalue && plugin_.setwindow &&
             plugin_.writeready && plugin_.write,
         "the instance table lacks functions");

  expect(initialize(nullptr) == kInvalidFunctableError, "NP_Initialize(null) != 3");
  NPNetscapeFuncs newer = browser::functionTable();
  // The high byte of the version is the major version, so 0x0100 is major 1, which must be refused
  // as incompatible.
  newer.version = 0x0100;
  expect(initialize(&newer) == kIncompatibleVersionError, "NP_Initialize(major 1) != 8");
  // Initialization is done for real with a fresh table; the altered copy is discarded.
  browser_ = browser::functionTable();
  expect(initialize(&browser_) == kNoError, "NP_Initialize failed");
  const char* description = mimeDescription();
  expect(description && std::string(description) == std::string(kMimeType) + ":*.*:Quorvane Plugin",
         "unexpected MIME description");

  NPObject* object = nullptr;
  // Once initialized, the plug-in must refuse a null instance in destroy, getvalue and newp with
  // the invalid-instance error.
  expect(
      plugin_.destroy(nullptr, nullptr) == kInvalidInstanceError &&
          plugin_.getvalue(nullptr, kPluginScriptableNPObject, &object) == kInvalidInstanceError &&
          plugin_.newp(const_cast<char*>(kMimeType), nullptr, kEmbedded, 0, nullptr, nullptr,
                       nullptr) == kInvalidInstanceError,
      "a null instance is not refused with 2");
}

void Driver::createInstance(const ElementParameters& parameters) {
  auto instance = std::make_unique<Instance>();
  // ndata points back at the Instance. The unique_ptr keeps that address fixed after the move into
  // instances_.
  instance->npp.ndata = instance.get();
  // Names and values alternate in texts, and the char* arrays point into those strings, so texts
  // must outlive the NPP_New call.
  std::vector<std::string> texts;
  for (const auto& parameter : parameters) {
    texts.push_back(parameter.first);
    texts.push_back(parameter.second);
  }
  std::vector<char*> names;
  std::vector<char*> values;
  bool withDomain = false;
  for (size_t i = 0; i < texts.size(); i += 2) {
    names.push_back(texts[i].data());
    values.push_back(texts[i + 1].data());
    // The parameter name must match exactly, with the same case.
    withDomain = withDomain || texts[i] == "DoMain";
  }
  // Counting live objects before and after NPP_New shows whether the call created the object.
  const size_t objectsBefore = browser::liveObjectCount();
  expect(plugin_.newp(const_cast<char*>(kMimeType), &instance->npp, kEmbedded,
                      static_cast<int16_t>(names.size()), names.data(), values.data(),
                      nullptr) == kNoError,
         "NPP_New failed");
  // A DoMain parameter creates the object (and activates the store) during NPP_New.
  expect(browser::liveObjectCount() == objectsBefore + (withDomain ? 1 : 0),
         withDomain ? "no object was created for the DoMain parameter"
                    : "an object was created without a DoMain parameter");

  const char* name = nullptr;
  expect(plugin_.getvalue(&instance->npp, kPluginNameString, &name) == kNoError && name &&
             std::string(name) == "VERorevarOrez",
         "unexpected plug-in name");
  const char* description = nullptr;
  expect(plugin_.getvalue(&instance->npp, kPluginDescriptionString, &description) == kNoError &&
             description && std::string(description) == "NPRuntime scriptability API test plugin",
         "unexpected plug-in description");
  NPBool xembed = 0;
  expect(plugin_.getvalue(&instance->npp, kPluginNeedsXEmbed, &xembed) == kNoError && xembed,
         "the plug-in does not ask for XEmbed");
  void* unknown = nullptr;
  // A variable the plug-in does not handle must get the generic error.
  expect(plugin_.getvalue(&instance->npp, static_cast<NPPVariable>(3), &unknown) == kGenericError,
         "an unknown get-value variable is not refused with 1");
  NPObject* object = nullptr;
  expect(plugin_.getvalue(&instance->npp, kPluginScriptableNPObject, &object) == kNoError &&
             object && browser::isLive(object),
         "no scriptable object");
  // One reference for the instance and one for us.
  expect(object->referenceCount == 2, "the scriptable object holds " +
                                          std::to_string(object->referenceCount) +
                                          " references, not 2");
  // The reference from getvalue is kept as the browser's own and is released in destroyInstanceAt.
  instance->object = object;
  instances_.push_back(std::move(instance));
  current_ = instances_.size() - 1;
}

void Driver::destroyInstanceAt(size_t index) {
  // at() throws out_of_range for an index past the end, and answerDriverLine turns that into a
  // bad-line answer.
  Instance& instance = *instances_.at(index);
  if (!instance.live) throw BadLine("instance " + std::to_string(index) + " is destroyed");
  NPObject* object = instance.object;
  // The page is gone: the browser lets go of the object, then destroys the instance.
  browser::release(object);
  instance.object = nullptr;
  instance.live = false;
  expect(plugin_.destroy(&instance.npp, nullptr) == kNoError, "NPP_Destroy failed");
  expect(!browser::isLive(object), "the scriptable object outlived its instance");
  // The current instance becomes the highest-numbered live one. If none is live, current_ keeps
  // pointing at a destroyed instance, and current() throws.
  for (size_t i = instances_.size(); i-- > 0;) {
    if (instances_[i]->live) {
      current_ = i;
      break;
    }
  }
}

Instance& Driver::current() {
  if (current_ >= instances_.size() || !instances_[current_]->live) {
    throw BadLine("no live instance");
  }
  return *instances_[current_];
}

// The first live instance is used whatever the current one is. With none live, the result is null
// and lastError answers empty text.
NPObject* Driver::liveObject() {
  for (const auto& instance : instances_) {
    if (instance->live) return instance->object;
  }
  return nullptr;
}

Json Driver::call(const std::string& name, const Json& args, bool& ok) {
  NPObject* object = current().object;
  NPClass* type = object->_class;
  Arguments arguments;
  for (const Json& arg : args) arguments.add(arg);
  NPVariant result{};
  // "#default" goes to invokeDefault. Any other name must pass hasMethod before invoke; when ok is
  // false the result is null.
  if (name == "#default") {
    ok = type->invokeDefault(object, arguments.data(), arguments.count(), &result);
  } else {
    const NPIdentifier id = browser::identifier(name.c_str());
    ok = type->hasMethod(object, id) &&
         type->invoke(object, id, arguments.data(), arguments.count(), &result);
  }
  return ok ? resultOf(result) : Json(nullptr);
}

// The last-error text, read as script reads it, without clearing it.
std::string Driver::lastError() {
  NPObject* object = liveObject();
  if (!object) return std::string();
  // The call gets a single Bool argument, value-initialized.
  const NPVariant keep{NPVariantType::Bool, {}};
  NPVariant result{};
  if (!object->_class->invoke(object, browser::identifier("getPluginLastErr"), &keep, 1, &result)) {
    throw Broken("getPluginLastErr failed");
  }
  const Json text = resultOf(result);
  return text.is_string() ? text.get<std::string>() : std::string();
}

bool Driver::getProperty(const std::string& name, Json& result) {
  NPObject* object = current().object;
  NPVariant value{};
  // The call goes through the class getter. False leaves result untouched and tells the directive
  // that the read failed.
  if (!object->_class->getProperty(object, browser::identifier(name.c_str()), &value)) return false;
  result = resultOf(value);
  return true;
}

bool Driver::setProperty(const std::string& name, const Json& value) {
  NPObject* object = current().object;
  Arguments argument;
  argument.add(value);
  // setProperty receives the single variant. The Arguments destructor releases an object value
  // afterwards.
  return object->_class->setProperty(object, browser::identifier(name.c_str()), argument.data());
}

bool Driver::useInstance(size_t index) {
  // An index out of range or pointing at a destroyed instance gives false and leaves the current
  // instance as it was.
  if (index >= instances_.size() || !instances_[index]->live) return false;
  current_ = index;
  return true;
}

std::string Driver::handleLine(const std::string& line) {
  return answerDriverLine(
      line, *this, boxes_,
      [this](const std::string& name, const Json& args, bool& ok, std::string&) {
        return call(name, args, ok);
      },
      [this] { return lastError(); });
}

}  // namespace

int runPluginDriver(const HostOptions& options, std::istream& in, std::ostream& out) {
  return runDriverLines<Driver>(options, in, out);
}

}  // namespace ofc
