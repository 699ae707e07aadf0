#include "script/control_members.h"

#include "script/control_dispatch_ids.h"
#include "script/script_log.h"

namespace ofc {
namespace {

using T = ControlType;

const std::u16string& text(const ControlArgs& args, size_t i) {
  return std::get<std::u16string>(args[i]);
}
bool flag(const ControlArgs& args, size_t i) {
  return std::get<bool>(args[i]);
}
int32_t number(const ControlArgs& args, size_t i) {
  return std::get<int32_t>(args[i]);
}

bool isFailureAnswer(const ControlValue& value) {
  if (const auto* number = std::get_if<int32_t>(&value)) return *number == 0;
  if (const auto* text = std::get_if<std::u16string>(&value)) return text->empty();
  if (const auto* truth = std::get_if<bool>(&value)) return !*truth;
  return true;
}

// Every method call passes the log of failed methods on its way. alertMsg only leaves the notice
// the page asked for, and a refused page's calls are the site-lock's refusal, logged once.
void watchFailures(ControlMember& member) {
  if (member.property || std::string_view(member.name) == "alertMsg") return;
  member.call = [name = member.name, call = std::move(member.call)](
                    CacheControl& control, const ControlArgs& args) -> ControlValue {
    FailureWatch watch(control.process());
    ControlValue result = call(control, args);
    if (!control.pageRefused()) watch.finish(name, isFailureAnswer(result));
    return result;
  };
}

ControlMember method(const char* name, int32_t dispid, std::vector<ControlType> parameters,
                     ControlType result,
                     std::function<ControlValue(CacheControl&, const ControlArgs&)> call) {
  return ControlMember{name, dispid, std::move(parameters), result, false, std::move(call), {}};
}

std::vector<ControlMember> makeMembers() {
  std::vector<ControlMember> members;
  members.push_back(ControlMember{
      "DoMain",
      OFC_DISPID_DoMain,
      {},
      T::Text,
      true,
      [](CacheControl& c, const ControlArgs&) -> ControlValue { return c.DoMain(); },
      [](CacheControl& c, const ControlValue& v) { c.setDoMain(std::get<std::u16string>(v)); }});
  members.push_back(method("setItem", OFC_DISPID_setItem, {T::Text, T::Text, T::Boolean},
                           T::Boolean, [](CacheControl& c, const ControlArgs& a) -> ControlValue {
                             return c.setItem(text(a, 0), text(a, 1), flag(a, 2));
                           }));
  members.push_back(
      method("setLocalItem", OFC_DISPID_setLocalItem, {T::Text, T::Text, T::Boolean, T::Integer},
             T::Boolean, [](CacheControl& c, const ControlArgs& a) -> ControlValue {
               return c.setLocalItem(text(a, 0), text(a, 1), flag(a, 2), number(a, 3));
             }));
  members.push_back(method("getItem", OFC_DISPID_getItem, {T::Text, T::Boolean}, T::Text,
                           [](CacheControl& c, const ControlArgs& a) -> ControlValue {
                             return c.getItem(text(a, 0), flag(a, 1));
                           }));
  members.push_back(method("removeItem", OFC_DISPID_removeItem, {T::Text, T::Boolean}, T::Boolean,
                           [](CacheControl& c, const ControlArgs& a) -> ControlValue {
                             return c.removeItem(text(a, 0), flag(a, 1));
                           }));
  members.push_back(method(
      "clear", OFC_DISPID_clear, {T::Boolean}, T::Boolean,
      [](CacheControl& c, const ControlArgs& a) -> ControlValue { return c.clear(flag(a, 0)); }));
  members.push_back(method("containsKey", OFC_DISPID_containsKey, {T::Text, T::Boolean}, T::Boolean,
                           [](CacheControl& c, const ControlArgs& a) -> ControlValue {
                             return c.containsKey(text(a, 0), flag(a, 1));
                           }));
  members.push_back(method("getLocalItem", OFC_DISPID_getLocalItem, {T::Text, T::Boolean}, T::Text,
                           [](CacheControl& c, const ControlArgs& a) -> ControlValue {
                             return c.getLocalItem(text(a, 0), flag(a, 1));
                           }));
  members.push_back(method("removeLocalItem", OFC_DISPID_removeLocalItem, {T::Text, T::Boolean},
                           T::Boolean, [](CacheControl& c, const ControlArgs& a) -> ControlValue {
                             return c.removeLocalItem(text(a, 0), flag(a, 1));
                           }));
  members.push_back(method("clearLocal", OFC_DISPID_clearLocal, {T::Boolean}, T::Boolean,
                           [](CacheControl& c, const ControlArgs& a) -> ControlValue {
                             return c.clearLocal(flag(a, 0));
                           }));
  members.push_back(method("containsLocalKey", OFC_DISPID_containsLocalKey, {T::Text, T::Boolean},
                           T::Boolean, [](CacheControl& c, const ControlArgs& a) -> ControlValue {
                             return c.containsLocalKey(text(a, 0), flag(a, 1));
                           }));
  members.push_back(method("RunPlugin", OFC_DISPID_RunPlugin, {T::Text}, T::Boolean,
                           [](CacheControl& c, const ControlArgs& a) -> ControlValue {
                             return c.RunPlugin(text(a, 0));
                           }));
  members.push_back(method(
      "getPluginAvailable", OFC_DISPID_getPluginAvailable, {}, T::Boolean,
      [](CacheControl& c, const ControlArgs&) -> ControlValue { return c.getPluginAvailable(); }));
  members.push_back(method("alertMsg", OFC_DISPID_alertMsg, {}, T::None,
                           [](CacheControl& c, const ControlArgs&) -> ControlValue {
                             c.alertMsg();
                             return std::monostate();
                           }));
  members.push_back(method("getPluginLastErr", OFC_DISPID_getPluginLastErr, {T::Boolean}, T::Text,
                           [](CacheControl& c, const ControlArgs& a) -> ControlValue {
                             return c.getPluginLastErr(flag(a, 0));
                           }));
  members.push_back(method(
      "getSerialNumber", OFC_DISPID_getSerialNumber, {}, T::Text,
      [](CacheControl& c, const ControlArgs&) -> ControlValue { return c.getSerialNumber(); }));
  members.push_back(
      method("getMacNumber", OFC_DISPID_getMacNumber, {}, T::Text,
             [](CacheControl& c, const ControlArgs&) -> ControlValue { return c.getMacNumber(); }));
  members.push_back(method("openBookingForm", OFC_DISPID_openBookingForm,
                           {T::Text, T::Text, T::Text}, T::Boolean,
                           [](CacheControl& c, const ControlArgs& a) -> ControlValue {
                             return c.openBookingForm(text(a, 0), text(a, 1), text(a, 2));
                           }));
  members.push_back(method("openWendmark", OFC_DISPID_openWendmark, {T::Text, T::Text}, T::Boolean,
                           [](CacheControl& c, const ControlArgs& a) -> ControlValue {
                             return c.openWendmark(text(a, 0), text(a, 1));
                           }));
  members.push_back(method("sendMsgToWendtalk", OFC_DISPID_sendMsgToWendtalk, {T::Text, T::Text},
                           T::Integer, [](CacheControl& c, const ControlArgs& a) -> ControlValue {
                             return c.sendMsgToWendtalk(text(a, 0), text(a, 1));
                           }));
  members.push_back(method(
      "GetActiveVersion", OFC_DISPID_GetActiveVersion, {}, T::Text,
      [](CacheControl& c, const ControlArgs&) -> ControlValue { return c.GetActiveVersion(); }));
  for (ControlMember& member : members) watchFailures(member);
  return members;
}

}  // namespace

const std::vector<ControlMember>& controlMembers() {
  static const std::vector<ControlMember> members = makeMembers();
  return members;
}

const ControlMember* findControlMember(std::string_view name) {
  for (const ControlMember& member : controlMembers()) {
    if (name == member.name) return &member;
  }
  return nullptr;
}

const ControlMember* findControlMember(int32_t dispid) {
  for (const ControlMember& member : controlMembers()) {
    if (member.dispid == dispid) return &member;
  }
  return nullptr;
}

}  // namespace ofc
