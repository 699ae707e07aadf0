/*
 * Drives the real control through COM as a browser would, and answers script lines through its
 * IDispatch. The constructor starts OLE and runs create, which gets the class factory from a
 * loaded library or from the registry and makes the control. create then checks IObjectSafety,
 * sets the ContainerSite before loading the page parameters, and activates the control in place in
 * a host window. Each line then goes through answerDriverLine: directives reach the overrides
 * here, and method calls become Arguments passed to invoke, whose HRESULT becomes a result or a
 * failure text.
 */
#include <windows.h>

#include <objsafe.h>
#include <ocidl.h>
#include <olectl.h>
#include <oleidl.h>

#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "activex/com_identity.h"
#include "activex/com_ptr.h"
#include "activex_container.h"
#include "activex_driver.h"
#include "ofcache/drivers/box_watcher.h"
#include "ofcache/drivers/captured_output.h"
#include "ofcache/drivers/driver_lines.h"
#include "ofcache/session/answer_line.h"
#include "platform/code_pages.h"

namespace ofc {
namespace {

using Json = nlohmann::ordered_json;

// Both bits must be supported for each interface askSafety asks about; each interface is then
// enabled only for its own bit.
constexpr DWORD kSafeOptions =
    INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
// Left, top, right, bottom in the window's client area: a 100 by 50 place at 10,10, used for the
// activation rectangle and for the site's position and clip.
constexpr RECT kPlace = {10, 10, 110, 60};

std::string utf8(const wchar_t* text, size_t length) {
  // On Windows wchar_t is 16 bits, so the BSTR's units copy straight into a UTF-16 string.
  return utf16ToUtf8(std::u16string(text, text + length));
}

std::string hex(HRESULT hr) {
  char text[16];
  // Eight hex digits with leading zeros, so 5 becomes "0x00000005".
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

// Script arguments as real VARIANTs, the first one last as Invoke takes them.
class Arguments {
 public:
  Arguments() = default;
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;
  ~Arguments() {
    for (VARIANT& value : values_) VariantClear(&value);
  }
  void add(const Json& value) {
    VARIANT variant;
    VariantInit(&variant);
    if (value.is_string()) {
      const std::wstring text = wide(value.get<std::string>());
      V_VT(&variant) = VT_BSTR;
      V_BSTR(&variant) = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
      if (!V_BSTR(&variant)) throw std::bad_alloc();
    } else if (value.is_boolean()) {
      V_VT(&variant) = VT_BOOL;
      V_BOOL(&variant) = value.get<bool>() ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (value.is_number_integer() && value.get<long long>() >= INT32_MIN &&
               value.get<long long>() <= INT32_MAX) {
      // Integers that fit in 32 bits go as VT_I4; 3000000000 falls through to VT_R8 as a double.
      V_VT(&variant) = VT_I4;
      V_I4(&variant) = static_cast<LONG>(value.get<long long>());
    } else if (value.is_number()) {
      V_VT(&variant) = VT_R8;
      V_R8(&variant) = value.get<double>();
    } else if (value.is_null()) {
      V_VT(&variant) = VT_NULL;
    } else {
      throw BadLine("arrays and objects cannot be passed to the control");
    }
    // Inserting at the front gives the reversed order Invoke takes: adding 1 then "a" leaves {"a",
    // 1}, so the last script argument sits at index 0.
    values_.insert(values_.begin(), variant);
  }
  DISPPARAMS params(DISPID* named = nullptr) {
    // For a property put the one named argument is DISPID_PROPERTYPUT, as IDispatch requires;
    // otherwise all arguments are positional.
    return DISPPARAMS{values_.empty() ? nullptr : values_.data(), named,
                      static_cast<UINT>(values_.size()), named ? 1u : 0u};
  }

 private:
  std::vector<VARIANT> values_;
};

// A result as script sees it: text, the automation boolean's value, or the integer.
Json resultOf(VARIANT& result) {
  Json answer = nullptr;
  switch (V_VT(&result)) {
    case VT_BSTR:
      expect(V_BSTR(&result) != nullptr, "a text result is a null BSTR");
      answer = utf8(V_BSTR(&result), SysStringLen(V_BSTR(&result)));
      break;
    case VT_BOOL:
      // V_BOOL holds the automation values, so true answers -1 and false answers 0, as script
      // would see them.
      answer = static_cast<int>(V_BOOL(&result));
      break;
    case VT_I4:
      answer = static_cast<int>(V_I4(&result));
      break;
    case VT_EMPTY:
      break;
    default:
      throw Broken("a result of variant type " + std::to_string(V_VT(&result)));
  }
  // The VARIANT is cleared here, so its BSTR must not be used after this call.
  VariantClear(&result);
  return answer;
}

// The host's words for the dispatch failures it reports itself.
std::string failureText(HRESULT hr) {
  switch (hr) {
    // Both ways a name can be missing give the same words; idOf's DISPID_UNKNOWN reaches here as
    // DISP_E_UNKNOWNNAME.
    case DISP_E_UNKNOWNNAME:
    case DISP_E_MEMBERNOTFOUND:
      return "unknown name";
    case DISP_E_BADPARAMCOUNT:
      return "bad parameter count";
    case DISP_E_TYPEMISMATCH:
      return "type mismatch";
    default:
      return "Invoke failed with " + hex(hr);
  }
}

class Driver : private DirectiveSession {
 public:
  explicit Driver(const HostOptions& options);
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  std::string handleLine(const std::string& line);

 private:
  // The directives on the real control: its properties through IDispatch.
  void advanceSeconds(int64_t seconds) override { waitOutSeconds(seconds); }
  void answerBoxesWith(int button) override { boxes_.answerWith(button); }
  void writeUpdateStatus(int status) override { writeUserStoreStatus(status); }
  bool getProperty(const std::string& name, Json& result) override;
  bool setProperty(const std::string& name, const Json& value) override;
  bool otherDirective(const std::string& name, const Json& args, Json& result) override;

  void create(const HostOptions& options);
  void askSafety();
  DISPID idOf(const std::string& name);
  HRESULT invoke(const std::string& name, WORD flags, Arguments& args, Json& result);
  std::string lastError();

  // Set only when --control names a library; it is freed last, after the objects made from it are
  // released.
  HMODULE module_ = nullptr;
  // The property page's class-object registration, revoked in the destructor before the library is
  // freed.
  DWORD pageRegistration_ = 0;
  IDispatch* control_ = nullptr;
  IOleObject* ole_ = nullptr;
  HWND window_ = nullptr;
  ContainerSite* site_ = nullptr;
  BoxWatcher boxes_;
};

Driver::Driver(const HostOptions& options) {
  // OleInitialize prepares the thread for the OLE calls that create makes; the destructor ends
  // with the matching OleUninitialize.
  expect(SUCCEEDED(OleInitialize(nullptr)), "OleInitialize failed");
  create(options);
}

Driver::~Driver() {
  // Close and SetClientSite(nullptr) make the control let go of the site before site_ is deleted
  // below; the site counts no references, so deleting it earlier would leave the control holding a
  // dangling pointer.
  if (ole_) {
    ole_->Close(OLECLOSE_NOSAVE);
    ole_->SetClientSite(nullptr);
    ole_->Release();
  }
  if (control_) control_->Release();
  delete site_;
  if (window_) DestroyWindow(window_);
  if (pageRegistration_) CoRevokeClassObject(pageRegistration_);
  // DllCanUnloadNow is asked only as a check: a library that still reports objects in use is named
  // on standard error but freed anyway.
  if (module_) {
    using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
    auto canUnloadNow = reinterpret_cast<CanUnloadNow>(
        reinterpret_cast<void*>(GetProcAddress(module_, "DllCanUnloadNow")));
    if (canUnloadNow && canUnloadNow() != S_OK) {
      std::cerr << "ofcache: the control library is still in use after its last control\n";
    }
    FreeLibrary(module_);
  }
  OleUninitialize();
}

void Driver::create(const HostOptions& options) {
  ax::ComPtr<IClassFactory> factory;
  if (options.controlPath) {
    const std::wstring path = wide(*options.controlPath);
    // As COM loads a server: the library finds sqlite3.dll beside itself.
    module_ = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module_) {
      throw std::runtime_error("cannot load " + *options.controlPath + ": error " +
                               std::to_string(GetLastError()));
    }
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    auto getClassObject = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(GetProcAddress(module_, "DllGetClassObject")));
    expect(getClassObject != nullptr, "the control library does not export DllGetClassObject");
    // With a library, DllGetClassObject is called directly, so the control works without being
    // registered.
    expect(getClassObject(ax::kControlClassId, IID_IClassFactory, factory.putVoid()) == S_OK,
           "DllGetClassObject does not give the control's class factory");
    // The property frame of the Properties verb creates the control's page by its class id, as
    // registration would offer it.
    ax::ComPtr<IClassFactory> pageFactory;
    expect(
        getClassObject(ax::kPropertyPageClassId, IID_IClassFactory, pageFactory.putVoid()) ==
                S_OK &&
            CoRegisterClassObject(ax::kPropertyPageClassId, pageFactory.get(), CLSCTX_INPROC_SERVER,
                                  REGCLS_MULTIPLEUSE, &pageRegistration_) == S_OK,
        "the control library does not give its property page");
  } else {
    // Without --control the control must be registered for in-process creation.
    const HRESULT hr = CoGetClassObject(ax::kControlClassId, CLSCTX_INPROC_SERVER, nullptr,
                                        IID_IClassFactory, factory.putVoid());
    if (FAILED(hr)) throw std::runtime_error("the control is not registered: " + hex(hr));
  }
  expect(factory->CreateInstance(nullptr, IID_IOleObject, reinterpret_cast<void**>(&ole_)) == S_OK,
         "the control cannot be created");
  // control_ is the same object's IDispatch; askSafety and every script call go through it.
  expect(ole_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&control_)) == S_OK,
         "the control has no IDispatch");
  askSafety();

  // The browser's window for the page, shown, with the control's place in it.
  if (!options.noWindow) {
    window_ = CreateWindowExW(0, L"STATIC", L"ofcache", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320,
                              200, nullptr, nullptr, nullptr, nullptr);
    expect(window_ != nullptr, "no window for the page");
  }
  // The site is made even with --no-window, then with a null window, so CanInPlaceActivate answers
  // S_FALSE and GetWindow fails.
  site_ = new ContainerSite(window_, kPlace);
  if (options.pageUrl) site_->setPageAddress(wide(*options.pageUrl));
  DWORD misc = 0;
  expect(ole_->GetMiscStatus(DVASPECT_CONTENT, &misc) == S_OK, "GetMiscStatus failed");
  // OLEMISC_SETCLIENTSITEFIRST asks for the site before any loading, so SetClientSite comes before
  // the property bag's Load below.
  expect((misc & OLEMISC_SETCLIENTSITEFIRST) != 0, "the control does not want its site first");
  expect(ole_->SetClientSite(site_) == S_OK, "SetClientSite failed");

  ax::ComPtr<IPersistPropertyBag> persist;
  expect(ole_->QueryInterface(IID_IPersistPropertyBag, persist.putVoid()) == S_OK,
         "the control has no IPersistPropertyBag");
  // Each --param pair becomes a name the control can Read; a name not given is E_INVALIDARG to it.
  PageParameters page;
  for (const auto& parameter : options.parameters) {
    page.set(wide(parameter.first), wide(parameter.second));
  }
  expect(persist->Load(&page, nullptr) == S_OK, "the control does not load the page's params");

  if (!options.noWindow) {
    RECT place = kPlace;
    expect(ole_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_, 0, window_, &place) == S_OK,
           "in-place activation failed");
    // Activation counts only if the control both called OnInPlaceActivate on the site and made its
    // own window a child of the host window.
    expect(site_->active(), "the control did not tell its site it is active");
    ax::ComPtr<IOleInPlaceObject> inPlace;
    HWND own = nullptr;
    expect(ole_->QueryInterface(IID_IOleInPlaceObject, inPlace.putVoid()) == S_OK &&
               inPlace->GetWindow(&own) == S_OK && GetParent(own) == window_,
           "the active control has no window in the page's");
  }
}

// What the browser asks before it lets page script and page data reach the control.
void Driver::askSafety() {
  ax::ComPtr<IObjectSafety> safety;
  expect(control_->QueryInterface(IID_IObjectSafety, safety.putVoid()) == S_OK,
         "the control has no IObjectSafety");
  // Both interfaces are checked before either is set, so a control missing a bit on one fails
  // before any safety option changes.
  for (const IID* riid : {&IID_IDispatch, &IID_IPersistPropertyBag}) {
    DWORD supported = 0;
    DWORD enabled = 0;
    expect(safety->GetInterfaceSafetyOptions(*riid, &supported, &enabled) == S_OK &&
               (supported & kSafeOptions) == kSafeOptions,
           "the control is not safe for scripting and data");
  }
  expect(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                           INTERFACESAFE_FOR_UNTRUSTED_CALLER) == S_OK &&
             safety->SetInterfaceSafetyOptions(IID_IPersistPropertyBag,
                                               INTERFACESAFE_FOR_UNTRUSTED_DATA,
                                               INTERFACESAFE_FOR_UNTRUSTED_DATA) == S_OK,
         "the control refuses to be made safe");
}

DISPID Driver::idOf(const std::string& name) {
  std::wstring text = wide(name);
  LPOLESTR names[] = {text.data()};
  DISPID dispid = DISPID_UNKNOWN;
  const HRESULT hr = control_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid);
  // An unknown name is not a failure here: it returns DISPID_UNKNOWN for invoke to report, while
  // any other failing HRESULT fails the expect with its code.
  if (hr == DISP_E_UNKNOWNNAME) return DISPID_UNKNOWN;
  expect(SUCCEEDED(hr), "GetIDsOfNames failed with " + hex(hr));
  return dispid;
}

HRESULT Driver::invoke(const std::string& name, WORD flags, Arguments& args, Json& result) {
  const DISPID dispid = idOf(name);
  if (dispid == DISPID_UNKNOWN) return DISP_E_UNKNOWNNAME;
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS params = args.params(flags == DISPATCH_PROPERTYPUT ? &put : nullptr);
  VARIANT value;
  VariantInit(&value);
  EXCEPINFO exception = {};
  UINT argumentError = 0;
  // A property put passes no result VARIANT, so only gets and methods produce a result.
  const HRESULT hr = control_->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                      flags == DISPATCH_PROPERTYPUT ? nullptr : &value, &exception,
                                      &argumentError);
  // The exception texts are freed without being read; SysFreeString ignores the null ones left by
  // the zeroed EXCEPINFO.
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  // result is assigned only on success; on failure the caller's value stays as it was.
  if (SUCCEEDED(hr)) result = resultOf(value);
  VariantClear(&value);
  return hr;
}

// The last-error text, read as script reads it, without clearing it.
std::string Driver::lastError() {
  Arguments keep;
  // The single false argument goes to getPluginLastErr; a failed call or a non-text answer fails
  // the expect with the HRESULT.
  keep.add(false);
  Json text;
  const HRESULT hr = invoke("getPluginLastErr", DISPATCH_METHOD, keep, text);
  expect(SUCCEEDED(hr) && text.is_string(), "getPluginLastErr failed with " + hex(hr));
  return text.get<std::string>();
}

bool Driver::getProperty(const std::string& name, Json& result) {
  Arguments none;
  // True only if the control's property get succeeded; result then holds its value as resultOf
  // gives it.
  return SUCCEEDED(invoke(name, DISPATCH_PROPERTYGET, none, result));
}

bool Driver::setProperty(const std::string& name, const Json& value) {
  Arguments argument;
  // The value goes as the one argument of a property put; an array or an object throws BadLine
  // from Arguments::add.
  argument.add(value);
  Json none;
  return SUCCEEDED(invoke(name, DISPATCH_PROPERTYPUT, argument, none));
}

// ["#verb", "properties"]: the control's Properties verb, as a container's menu invokes it. The
// verb returns once its property frame is closed; the frame is seen and answered as a message box
// is (its caption, and the page's text). The answer is the verb's HRESULT.
bool Driver::otherDirective(const std::string& name, const Json& args, Json& result) {
  // Any other name returns false and is left to the caller.
  if (name != "#verb") return false;
  if (args.size() != 1 || args[0] != "properties") throw BadLine("#verb takes \"properties\"");
  // The answer is the verb's HRESULT as hex text, so a refused verb is still an answer, not a
  // failure.
  result = hex(ole_->DoVerb(OLEIVERB_PROPERTIES, nullptr, site_, 0, window_, nullptr));
  return true;
}

std::string Driver::handleLine(const std::string& line) {
  return answerDriverLine(
      line, *this, boxes_,
      [this](const std::string& name, const Json& args, bool& ok, std::string& failure) {
        Arguments arguments;
        for (const Json& arg : args) arguments.add(arg);
        Json result = nullptr;
        const HRESULT hr = invoke(name, DISPATCH_METHOD, arguments, result);
        if (FAILED(hr)) {
          ok = false;
          failure = failureText(hr);
          return Json(nullptr);
        }
        return result;
      },
      [this] { return lastError(); });
}

}  // namespace

int runControlDriver(const HostOptions& options, std::istream& in, std::ostream& out) {
  // One Driver lives for the whole run, so the control and its library stay loaded across all
  // lines.
  return runDriverLines<Driver>(options, in, out);
}

}  // namespace ofc
