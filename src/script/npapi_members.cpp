#include "script/npapi_members.h"

namespace ofc {
namespace {

using Args = ScriptableMethods::Args;
using O = ScriptableMethods;
using R = NpapiResult;

// A member that always answers toward the browser.
template <ScriptValue (O::*method)(const Args&)>
bool answer(O& object, const Args& args, ScriptValue& result) {
  result = (object.*method)(args);
  return true;
}

}  // namespace

const std::vector<NpapiMember>& npapiMembers() {
  static const std::vector<NpapiMember> members = {
      {"CallDll", R::None,
       [](O& o, const Args&, ScriptValue&) {
         o.CallDll();
         return true;
       }},
      {"CallTest", R::None,
       [](O& o, const Args&, ScriptValue&) {
         o.CallTest();
         return true;
       }},
      {"GetActiveVersion", R::Integer,
       [](O& o, const Args&, ScriptValue& r) {
         r = o.GetActiveVersion();
         return true;
       }},
      {"openBookingForm", R::None, answer<&O::openBookingForm>},
      {"openWendmark", R::Boolean,
       [](O& o, const Args& a, ScriptValue& r) { return o.openWendmark(a, r); }},
      {"getSerialNumber", R::Text,
       [](O& o, const Args&, ScriptValue& r) {
         r = o.getSerialNumber();
         return true;
       }},
      {"getMacNumber", R::Text,
       [](O& o, const Args&, ScriptValue& r) {
         r = o.getMacNumber();
         return true;
       }},
      {"getPluginLastErr", R::Text, answer<&O::getPluginLastErr>},
      // Known to the browser, but every call of it fails.
      {"alertMsg", R::None, [](O&, const Args&, ScriptValue&) { return false; }},
      {"getPluginAvailable", R::Boolean,
       [](O&, const Args&, ScriptValue& r) {
         r = ScriptValue::makeBool(true);
         return true;
       }},
      {"getItem", R::Text, answer<&O::getItem>},
      {"setItem", R::Boolean, answer<&O::setItem>},
      {"removeItem", R::Boolean, answer<&O::removeItem>},
      {"clear", R::Boolean,
       [](O& o, const Args& a, ScriptValue& r) {
         r = o.clear(a, Scope::Session);
         return true;
       }},
      {"containsKey", R::Boolean, answer<&O::containsKey>},
      {"getLocalItem", R::Text, answer<&O::getLocalItem>},
      {"setLocalItem", R::Boolean, answer<&O::setLocalItem>},
      {"removeLocalItem", R::Boolean, answer<&O::removeLocalItem>},
      {"clearLocal", R::Boolean,
       [](O& o, const Args& a, ScriptValue& r) {
         r = o.clear(a, Scope::Local);
         return true;
       }},
      {"containsLocalKey", R::Boolean, answer<&O::containsLocalKey>},
      {"sendMsgToWendtalk", R::Integer, answer<&O::sendMsgToWendtalk>},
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
