#include "script/npapi_members.h"

namespace ofc {
namespace {

using Args = ScriptableMethods::Args;
using O = ScriptableMethods;

// A member that always answers toward the browser.
template <ScriptValue (O::*method)(const Args&)>
bool answer(O& object, const Args& args, ScriptValue& result) {
  result = (object.*method)(args);
  return true;
}

}  // namespace

const std::vector<NpapiMember>& npapiMembers() {
  static const std::vector<NpapiMember> members = {
      {"CallDll",
       [](O& o, const Args&, ScriptValue&) {
         o.CallDll();
         return true;
       }},
      {"CallTest",
       [](O& o, const Args&, ScriptValue&) {
         o.CallTest();
         return true;
       }},
      {"GetActiveVersion",
       [](O& o, const Args&, ScriptValue& r) {
         r = o.GetActiveVersion();
         return true;
       }},
      {"openBookingForm", answer<&O::openBookingForm>},
      {"openWendmark", [](O& o, const Args& a, ScriptValue& r) { return o.openWendmark(a, r); }},
      {"getSerialNumber",
       [](O& o, const Args&, ScriptValue& r) {
         r = o.getSerialNumber();
         return true;
       }},
      {"getMacNumber",
       [](O& o, const Args&, ScriptValue& r) {
         r = o.getMacNumber();
         return true;
       }},
      {"getPluginLastErr", answer<&O::getPluginLastErr>},
      // Known to the browser, but every call of it fails.
      {"alertMsg", [](O&, const Args&, ScriptValue&) { return false; }},
      {"getPluginAvailable",
       [](O&, const Args&, ScriptValue& r) {
         r = ScriptValue::makeBool(true);
         return true;
       }},
      {"getItem", answer<&O::getItem>},
      {"setItem", answer<&O::setItem>},
      {"removeItem", answer<&O::removeItem>},
      {"clear",
       [](O& o, const Args& a, ScriptValue& r) {
         r = o.clear(a, Scope::Session);
         return true;
       }},
      {"containsKey", answer<&O::containsKey>},
      {"getLocalItem", answer<&O::getLocalItem>},
      {"setLocalItem", answer<&O::setLocalItem>},
      {"removeLocalItem", answer<&O::removeLocalItem>},
      {"clearLocal",
       [](O& o, const Args& a, ScriptValue& r) {
         r = o.clear(a, Scope::Local);
         return true;
       }},
      {"containsLocalKey", answer<&O::containsLocalKey>},
      {"sendMsgToWendtalk", answer<&O::sendMsgToWendtalk>},
  };
  return members;
}

std::vector<const char*> npapiIdentifierNames() {
  std::vector<const char*> names;
  for (const NpapiMember& member : npapiMembers()) {
    // The table registers the properties between the identity methods and getPluginLastErr.
    if (std::string_view(member.name) == "getPluginLastErr") {
      names.push_back("DoMain");
      names.push_back("CallBackReady");
    }
    names.push_back(member.name);
  }
  return names;
}

const NpapiMember* findNpapiMember(std::string_view name) {
  for (const NpapiMember& member : npapiMembers()) {
    if (name == member.name) return &member;
  }
  return nullptr;
}

}  // namespace ofc
