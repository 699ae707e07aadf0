// The method set as the NPAPI plug-in offers it to page script: one NpapiMethods per
// scriptable object, all of them on one ProcessState. Arguments arrive as script values in the
// forms each method accepts (optional trailing bGlobal and lifetime); a call in another form is
// refused (false) or answers nothing (void), as each method says. Messages are also shown in
// message boxes. On a page the site-lock refuses every call but getPluginLastErr answers its
// failure value (false, empty text, 0, nothing) with the refusal in the last-error text and no
// message box, as the member rows say. Call on the browser's plug-in thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "script/process_state.h"
#include "script/script_value.h"
#include "script/site_lock.h"
#include "store/item_ref.h"
#include "store/item_value.h"
#include "store/page_store.h"

namespace ofc {

struct NpapiMember;

// How a property write went.
enum class PropertyWrite {
  Refused,  // no such property, or a value of another type: it fails toward the browser
  Ignored,  // accepted, and nothing changed (a page the site-lock refuses, a later callback)
  Taken,    // the value took effect
};

class NpapiMethods {
 public:
  static constexpr size_t kDomainParameterBytes = 127;
  static constexpr int32_t kDoMainReadValue = 100;

  // The element parameter by which a page asks for no message boxes, and whether its value asks
  // ("true", in any case).
  static constexpr const char* kQuietNoticesParameter = "QuietNotices";
  static bool asksQuietNotices(std::string_view parameterValue);

  // Constructing the object activates the store with the element's DoMain parameter (at most
  // 127 bytes are kept), unless the site-lock refuses the page that pageSite asks the browser
  // for (only when a lock is configured). quietNotices: the element asked for no message boxes
  // (its activation's included); failures still reach the last-error text.
  NpapiMethods(ProcessState& process, const std::string& domainParameter,
               const PageSiteSource& pageSite = {}, bool quietNotices = false);
  ~NpapiMethods();
  NpapiMethods(const NpapiMethods&) = delete;
  NpapiMethods& operator=(const NpapiMethods&) = delete;

  // The members of npapi_members.h, looked up by name; the site-lock is applied here, to every
  // call and property write.
  bool hasMethod(const std::string& name) const;
  // False when the call fails toward the browser (unknown name, alertMsg, a failed conversion).
  bool invoke(const std::string& name, const std::vector<ScriptValue>& args, ScriptValue& result);
  bool hasProperty(const std::string& name) const;
  // Any other name reads as no value.
  bool getProperty(const std::string& name, ScriptValue& result) const;
  PropertyWrite setProperty(const std::string& name, const ScriptValue& value);
  // What calling the object itself answers.
  ScriptValue invokeDefault() const;

  // The object's view of the store: the process's store and the object's own domain.
  PageStore& page() { return page_; }

  // The properties. DoMain reads as the integer 100; a string written to it replaces this
  // object's domain (at most 259 bytes kept), whose stamp the object then keeps.
  ScriptValue DoMain() const;
  PropertyWrite setDoMain(const std::string& domain);
  // CallBackReady := a script object. The first assignment in the process shows the "Callback"
  // notice and is taken: the binding then keeps the object for the life of the library. Later
  // ones change nothing.
  PropertyWrite assignCallBackReady();
  // QuietNotices: true while the object shows no message boxes; a boolean written to it switches
  // them off (true) or on again (false).
  ScriptValue QuietNotices() const;
  PropertyWrite setQuietNotices(bool quiet);

  // The methods, each with the argument forms it accepts.
  using Args = std::vector<ScriptValue>;
  ScriptValue setItem(const Args& args);
  ScriptValue getItem(const Args& args);
  ScriptValue removeItem(const Args& args);
  ScriptValue clear(const Args& args, Scope scope);
  ScriptValue containsKey(const Args& args);
  ScriptValue setLocalItem(const Args& args);
  ScriptValue getLocalItem(const Args& args);
  ScriptValue removeLocalItem(const Args& args);
  ScriptValue containsLocalKey(const Args& args);
  ScriptValue getPluginLastErr(const Args& args);
  ScriptValue sendMsgToWendtalk(const Args& args);
  // False toward the browser when the first argument is no string.
  bool openWendmark(const Args& args, ScriptValue& result);
  ScriptValue openBookingForm(const Args& args);
  ScriptValue getSerialNumber();
  ScriptValue getMacNumber();
  ScriptValue GetActiveVersion() const;
  // () or (bGlobal): the keys of the page's session items, or of its live local items, joined
  // by U+0000 in the order the items were first stored; "" for none. No result for any other
  // form.
  ScriptValue getKeys(const Args& args, Scope scope);
  // Each shows its fixed notice.
  void CallDll();
  void CallTest();

 private:
  // Whether the member may serve this page: false, with the refusal in the last-error text, on a
  // page the site-lock refuses, unless the member serves every page.
  bool admits(const NpapiMember& member);
  bool setWithLimits(const ItemRef& item, const std::string& value, long long lSecond);
  // True, with the reason in the last-error text (no box), for a key that holds a NUL: every
  // item method refuses it before anything else.
  bool refusesKey(const std::string& key);
  std::string domainText(bool bGlobal) const;
  ScriptValue scriptString(const std::string& narrow) const;
  // A value as the store keeps it (value_text.h), from the script's UTF-8, and back.
  ItemValue storedValue(const std::string& utf8) const;
  ScriptValue valueString(const ItemValue& value) const;

  ProcessState& process_;
  CacheStore& store_;
  PageStore page_;
  SiteVerdict siteVerdict_;
  bool quietNotices_;
};

}  // namespace ofc
