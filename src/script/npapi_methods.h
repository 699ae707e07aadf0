// The method set as the NPAPI plug-in offers it to page script: one ScriptableMethods per
// scriptable object, all of them on one ProcessState. Arguments arrive as script values in the
// forms each method accepts (optional trailing bGlobal and lifetime); a call in another form is
// refused (false) or answers nothing (void), as each method says. Messages are also shown in
// message boxes. On a page the site-lock refuses every call but getPluginLastErr answers its
// failure value (false, empty text, 0, nothing) with the refusal in the last-error text and no
// message box. Call on the browser's plug-in thread.
#pragma once

#include <string>
#include <vector>

#include "script/process_state.h"
#include "script/script_value.h"
#include "script/site_lock.h"
#include "store/item_ref.h"
#include "store/item_value.h"

namespace ofc {

class ScriptableMethods {
 public:
  static constexpr size_t kDomainParameterBytes = 127;
  static constexpr int32_t kDoMainReadValue = 100;

  // Constructing the object activates the store with the element's DoMain parameter (at most
  // 127 bytes are kept), unless the site-lock refuses the page that pageSite asks the browser
  // for (only when a lock is configured).
  ScriptableMethods(ProcessState& process, const std::string& domainParameter,
                    const PageSiteSource& pageSite = {});
  ~ScriptableMethods();
  ScriptableMethods(const ScriptableMethods&) = delete;
  ScriptableMethods& operator=(const ScriptableMethods&) = delete;

  // The members of npapi_members.h, looked up by name.
  bool hasMethod(const std::string& name) const;
  // False when the call fails toward the browser (unknown name, alertMsg, a failed conversion).
  bool invoke(const std::string& name, const std::vector<ScriptValue>& args, ScriptValue& result);

  bool hasProperty(const std::string& name) const;
  // DoMain reads as the integer 100.
  bool getProperty(const std::string& name, ScriptValue& result) const;
  // DoMain := string replaces the current domain of the process (at most 259 bytes kept); on a
  // refused page it changes nothing.
  bool setProperty(const std::string& name, const ScriptValue& value);
  // CallBackReady := a script object. The first assignment in the process shows the "Callback"
  // notice and answers true: the binding then keeps the object for the life of the library.
  // Later ones answer false and change nothing.
  bool assignCallBackReady();
  // What calling the object itself answers.
  ScriptValue invokeDefault() const;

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
  // Each shows its fixed notice.
  void CallDll();
  void CallTest();

 private:
  // False, with the refusal in the last-error text, on a page the site-lock refuses.
  bool siteAllows();
  bool setWithLimits(const ItemRef& item, const std::string& value, long long lSecond);
  std::string domainText(bool bGlobal) const;
  ScriptValue scriptString(const std::string& narrow) const;
  // A value as the store keeps it (value_text.h), from the script's UTF-8, and back.
  ItemValue storedValue(const std::string& utf8) const;
  ScriptValue valueString(const ItemValue& value) const;

  ProcessState& process_;
  CacheStore& store_;
  SiteVerdict siteVerdict_;
};

}  // namespace ofc
