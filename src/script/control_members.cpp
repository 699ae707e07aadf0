/*
 * Builds the control's member table once and routes every script call through it. Each row pairs a
 * script name and dispatch id with the parameter and result types read off a ControlMethods
 * member's signature, plus a call that unpacks a ControlArgs vector into that member. makeMembers
 * lists the rows, then applyPolicy wraps each method's call: the site-lock is checked first, and a
 * member that answers something runs inside a FailureWatch that learns whether its answer counts
 * as a failure. controlMembers keeps the finished list in a function-local static, and both
 * lookups scan it in order.
 */
#include "script/control_members.h"

#include <type_traits>
#include <utility>

#include "script/control_dispatch_ids.h"
#include "script/script_log.h"

namespace ofc {
namespace {

// The automation type of a parameter or result of a ControlMethods member.
template <typename T>
constexpr ControlType controlTypeOf() {
  // Types are matched exactly after the caller's decay, so const std::u16string& counts as Text,
  // and AutomationBool maps to Boolean like bool. Any other type stops compilation at the
  // static_assert, so a new ControlMethods signature must stay within these.
  if constexpr (std::is_same_v<T, std::u16string>) {
    return ControlType::Text;
  } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, AutomationBool>) {
    return ControlType::Boolean;
  } else if constexpr (std::is_same_v<T, int32_t>) {
    return ControlType::Integer;
  } else {
    static_assert(std::is_void_v<T>, "a member takes and answers text, truths and integers");
    return ControlType::None;
  }
}

// AutomationBool leaves as its int32_t value, so a Boolean answer is carried as an integer:
// kItemStored becomes 1 and kAutomationTrue becomes -1. Every other type is wrapped as it is.
template <typename T>
ControlValue answerOf(T value) {
  if constexpr (std::is_same_v<T, AutomationBool>) {
    return static_cast<int32_t>(value);
  } else {
    return ControlValue(std::move(value));
  }
}

// Zero, empty text and false count as failure, so 1 and -1 both succeed. A sendMsgToWendtalk
// answer such as 100 counts as success. monostate also counts as failure, but members that answer
// nothing never reach this check.
bool isFailureAnswer(const ControlValue& value) {
  if (const auto* number = std::get_if<int32_t>(&value)) return *number == 0;
  if (const auto* text = std::get_if<std::u16string>(&value)) return text->empty();
  if (const auto* truth = std::get_if<bool>(&value)) return !*truth;
  return true;
}

// Boolean gives int32_t 0 rather than false, matching answerOf's integer form of booleans, so a
// refused Boolean call answers kAutomationFalse.
ControlValue failureValue(ControlType type) {
  switch (type) {
    case ControlType::Text:
      return std::u16string();
    case ControlType::Boolean:
    case ControlType::Integer:
      return int32_t{0};
    case ControlType::None:
      break;
  }
  return std::monostate();
}

// A member's shape, read from its ControlMethods signature.
template <typename Signature>
struct Shape;

// Reads a method's shape from its pointer type: arity and parameter types come from P..., and
// decay strips const& from each parameter.
template <typename R, typename... P>
struct Shape<R (ControlMethods::*)(P...)> {
  static constexpr size_t arity = sizeof...(P);
  static std::vector<ControlType> parameters() { return {controlTypeOf<std::decay_t<P>>()...}; }
  static constexpr ControlType result = controlTypeOf<R>();

  // Precondition: args holds at least arity entries, each already in the decayed parameter's
  // alternative. Otherwise std::get throws std::bad_variant_access.
  template <auto member, size_t... i>
  static ControlValue call(ControlMethods& control, const ControlArgs& args,
                           std::index_sequence<i...>) {
    if constexpr (std::is_void_v<R>) {
      (control.*member)(std::get<std::decay_t<P>>(args[i])...);
      return std::monostate();
    } else {
      return answerOf((control.*member)(std::get<std::decay_t<P>>(args[i])...));
    }
  }
};

// Only the DoMain reader has this const nullary form, and a property row needs just its result
// type.
template <typename R>
struct Shape<R (ControlMethods::*)() const> {
  static constexpr ControlType result = controlTypeOf<R>();
};

enum class OnRefusedPage { Refuse, Serve };

// servesRefusedPage is true only for Serve, and put stays empty for methods. The lambda captures
// nothing because member is a template argument.
template <auto member>
ControlMember method(const char* name, int32_t dispid, OnRefusedPage onRefused) {
  using S = Shape<decltype(member)>;
  return ControlMember{name,
                       dispid,
                       S::parameters(),
                       S::result,
                       false,
                       onRefused == OnRefusedPage::Serve,
                       [](ControlMethods& control, const ControlArgs& args) {
                         return S::template call<member>(control, args,
                                                         std::make_index_sequence<S::arity>());
                       },
                       {}};
}

// Both flags are set to true, so applyPolicy leaves the read unwrapped and the site-lock never
// applies to the property. The write takes std::get<std::u16string>, so a value of any other
// alternative throws.
template <auto read, auto write>
ControlMember property(const char* name, int32_t dispid) {
  using S = Shape<decltype(read)>;
  return ControlMember{
      name,
      dispid,
      {},
      S::result,
      true,
      true,
      [](ControlMethods& control, const ControlArgs&) { return answerOf((control.*read)()); },
      [](ControlMethods& control, const ControlValue& value) {
        (control.*write)(std::get<std::u16string>(value));
      }};
}

// Every method call passes the site-lock, then the log of failed methods. A member that answers
// nothing has no failure to log (alertMsg only leaves the notice the page asked for), and a
// refused page's calls are the site-lock's refusal, logged once.
void applyPolicy(ControlMember& member) {
  if (member.property) return;
  // The original call is moved into the capture while the closure is built, before member.call is
  // overwritten by the wrapper.
  member.call = [name = member.name, result = member.result, serves = member.servesRefusedPage,
                 call = std::move(member.call)](ControlMethods& control,
                                                const ControlArgs& args) -> ControlValue {
    // siteAllows leaves the refusal in the last-error text. getPluginLastErr skips this check so
    // script can still read that refusal.
    if (!serves && !control.siteAllows()) return failureValue(result);
    // Members answering nothing, such as alertMsg, run without a FailureWatch, so they are never
    // logged as failed.
    if (result == ControlType::None) return call(control, args);
    // The watch is opened before the call and finished after it with the member's name and the
    // failure verdict.
    FailureWatch watch(control.process(), control.page());
    ControlValue answer = call(control, args);
    watch.finish(name, isFailureAnswer(answer));
    return answer;
  };
}

// The row of the ControlMethods member of that name, with the dispatch id the type library gives
// it and what it answers on a refused page (Refuse or Serve).
#define CONTROL_METHOD(name, onRefused) \
  method<&ControlMethods::name>(#name, OFC_DISPID_##name, OnRefusedPage::onRefused)

std::vector<ControlMember> makeMembers() {
  // Rows follow dispatch ids 1 through 23, which keeps controlMembers in the dispatch-id order its
  // header promises.
  std::vector<ControlMember> members = {
      property<&ControlMethods::DoMain, &ControlMethods::setDoMain>("DoMain", OFC_DISPID_DoMain),
      CONTROL_METHOD(setItem, Refuse),
      CONTROL_METHOD(setLocalItem, Refuse),
      CONTROL_METHOD(getItem, Refuse),
      CONTROL_METHOD(removeItem, Refuse),
      CONTROL_METHOD(clear, Refuse),
      CONTROL_METHOD(containsKey, Refuse),
      CONTROL_METHOD(getLocalItem, Refuse),
      CONTROL_METHOD(removeLocalItem, Refuse),
      CONTROL_METHOD(clearLocal, Refuse),
      CONTROL_METHOD(containsLocalKey, Refuse),
      CONTROL_METHOD(RunPlugin, Refuse),
      CONTROL_METHOD(getPluginAvailable, Refuse),
      CONTROL_METHOD(alertMsg, Refuse),
      CONTROL_METHOD(getPluginLastErr, Serve),
      CONTROL_METHOD(getSerialNumber, Refuse),
      CONTROL_METHOD(getMacNumber, Refuse),
      CONTROL_METHOD(openBookingForm, Refuse),
      CONTROL_METHOD(openWendmark, Refuse),
      CONTROL_METHOD(sendMsgToWendtalk, Refuse),
      CONTROL_METHOD(GetActiveVersion, Refuse),
      CONTROL_METHOD(getKeys, Refuse),
      CONTROL_METHOD(getLocalKeys, Refuse),
  };
  for (ControlMember& member : members) applyPolicy(member);
  return members;
}

#undef CONTROL_METHOD

}  // namespace

// Built on the first call; C++ static initialization makes that happen once even if several
// threads call at the same time.
const std::vector<ControlMember>& controlMembers() {
  static const std::vector<ControlMember> members = makeMembers();
  return members;
}

// Exact comparison of bytes, so "getitem" does not find getItem.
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
