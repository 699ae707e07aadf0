/*
 * Builds the one table of NPAPI script members and looks names up in it. Small adapter templates
 * turn NpapiMethods members of different shapes into the common Call signature. The method,
 * failingMethod and property helpers then fill the NpapiMember rows, leaving the other kind's
 * fields null or Void. The table is a function-local static built on first use, so the identifier
 * list and every lookup see the same rows in the same order.
 */
#include "script/npapi_members.h"

namespace ofc {
namespace {

using Args = NpapiMethods::Args;
using O = NpapiMethods;
using R = NpapiResult;
using Call = bool (*)(O&, const Args&, ScriptValue&);

// A member that always answers toward the browser.
template <ScriptValue (O::*method)(const Args&)>
bool answer(O& object, const Args& args, ScriptValue& result) {
  // Stores the member's answer and reports true, so a row built on this adapter never fails toward
  // the browser; only its answer can signal failure.
  result = (object.*method)(args);
  return true;
}

// For members that take no arguments; the script's arguments are ignored, so extra ones change
// nothing.
template <ScriptValue (O::*method)()>
bool answerWithoutArguments(O& object, const Args&, ScriptValue& result) {
  result = (object.*method)();
  return true;
}

// clear and getKeys take a scope besides the arguments, so binding the scope at compile time lets
// one method serve both rows, such as clear with Session and clearLocal with Local.
template <Scope scope>
bool clearIn(O& object, const Args& args, ScriptValue& result) {
  result = object.clear(args, scope);
  return true;
}

template <Scope scope>
bool keysIn(O& object, const Args& args, ScriptValue& result) {
  result = object.getKeys(args, scope);
  return true;
}

// For void members: result is left as invoke passed it in, and these rows are typed None, so
// invoke's failure watch never logs them.
template <void (O::*method)()>
bool answerNothing(O& object, const Args&, ScriptValue&) {
  (object.*method)();
  return true;
}

// Turned into the row's servesRefusedPage flag: Serve lets the member answer as usual on a page
// the site-lock refuses.
enum class OnRefusedPage { Refuse, Serve };

// Method rows carry only a call; read and write stay null and writeType Void, which setProperty
// never reaches because it rejects non-property rows first.
NpapiMember method(const char* name, NpapiResult result, Call call,
                   OnRefusedPage onRefused = OnRefusedPage::Refuse) {
  return {name,    NpapiMemberKind::Method, result, onRefused == OnRefusedPage::Serve, call,
          nullptr, ScriptValue::Type::Void, nullptr};
}

// No call at all: invoke returns false for this kind before it would need one.
NpapiMember failingMethod(const char* name) {
  return {name,    NpapiMemberKind::FailingMethod, R::None, false, nullptr,
          nullptr, ScriptValue::Type::Void,        nullptr};
}

// Property rows never serve a refused page, so setProperty answers Ignored there, while
// getProperty calls read without asking admits.
NpapiMember property(const char* name, NpapiResult result, ScriptValue (*read)(const O&),
                     ScriptValue::Type writeType, PropertyWrite (*write)(O&, const ScriptValue&)) {
  return {name, NpapiMemberKind::Property, result, false, nullptr, read, writeType, write};
}

}  // namespace

const std::vector<NpapiMember>& npapiMembers() {
  static const std::vector<NpapiMember> members = {
      method("CallDll", R::None, answerNothing<&O::CallDll>),
      method("CallTest", R::None, answerNothing<&O::CallTest>),
      method("GetActiveVersion", R::Integer,
             [](O& o, const Args&, ScriptValue& r) {
               // GetActiveVersion is a const member, which the non-const pointer type of
               // answerWithoutArguments cannot take, hence the lambda.
               r = o.GetActiveVersion();
               return true;
             }),
      method("openBookingForm", R::None, answer<&O::openBookingForm>),
      method("openWendmark", R::Boolean,
             [](O& o, const Args& a, ScriptValue& r) { return o.openWendmark(a, r); }),
      method("getSerialNumber", R::Text, answerWithoutArguments<&O::getSerialNumber>),
      method("getMacNumber", R::Text, answerWithoutArguments<&O::getMacNumber>),
      property(
          "DoMain", R::Integer, [](const O& o) { return o.DoMain(); }, ScriptValue::Type::String,
          [](O& o, const ScriptValue& v) { return o.setDoMain(v.stringValue); }),
      property(
          "CallBackReady", R::None, [](const O&) { return ScriptValue(); },
          ScriptValue::Type::Object,
          [](O& o, const ScriptValue&) { return o.assignCallBackReady(); }),
      method("getPluginLastErr", R::Text, answer<&O::getPluginLastErr>, OnRefusedPage::Serve),
      failingMethod("alertMsg"),
      method("getPluginAvailable", R::Boolean,
             [](O&, const Args&, ScriptValue& r) {
               // Answers true whenever admitted; on a refused page admits fails first and invoke
               // answers the Boolean failure value, false.
               r = ScriptValue::makeBool(true);
               return true;
             }),
      method("getItem", R::Text, answer<&O::getItem>),
      method("setItem", R::Boolean, answer<&O::setItem>),
      method("removeItem", R::Boolean, answer<&O::removeItem>),
      method("clear", R::Boolean, clearIn<Scope::Session>),
      method("containsKey", R::Boolean, answer<&O::containsKey>),
      method("getLocalItem", R::Text, answer<&O::getLocalItem>),
      method("setLocalItem", R::Boolean, answer<&O::setLocalItem>),
      method("removeLocalItem", R::Boolean, answer<&O::removeLocalItem>),
      method("clearLocal", R::Boolean, clearIn<Scope::Local>),
      method("containsLocalKey", R::Boolean, answer<&O::containsLocalKey>),
      method("sendMsgToWendtalk", R::Integer, answer<&O::sendMsgToWendtalk>),
      method("getKeys", R::Text, keysIn<Scope::Session>),
      method("getLocalKeys", R::Text, keysIn<Scope::Local>),
      property(
          "QuietNotices", R::Boolean, [](const O& o) { return o.QuietNotices(); },
          ScriptValue::Type::Bool,
          [](O& o, const ScriptValue& v) { return o.setQuietNotices(v.boolValue); }),
  };
  return members;
}

std::vector<const char*> npapiIdentifierNames() {
  std::vector<const char*> names;
  // The names are the rows' string literals, so the pointers stay valid for the life of the
  // process.
  for (const NpapiMember& member : npapiMembers()) names.push_back(member.name);
  return names;
}

const NpapiMember* findNpapiMember(std::string_view name) {
  for (const NpapiMember& member : npapiMembers()) {
    // The string_view comparison is exact and case-sensitive, and the first row with the name
    // wins.
    if (name == member.name) return &member;
  }
  return nullptr;
}

}  // namespace ofc
