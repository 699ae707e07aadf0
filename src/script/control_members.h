// The control's script members, listed once: name, dispatch id, parameter types, result type
// and the ControlMethods member each calls, its types read from that member's signature. The
// control's dispatch table and the script host both take every call through this list, and the
// list applies the site-lock and the log of failed methods to every call; the control's type
// library declares the same dispatch ids.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "script/control_methods.h"

namespace ofc {

// The automation types the members take and give: BSTR, VARIANT_BOOL and 32-bit integers.
enum class ControlType { Text, Boolean, Integer, None };

// One argument or result. Booleans travel as the integer the control answers (1 for a stored
// item, -1/0 for other truths), so a Boolean result holds an int32_t.
using ControlValue = std::variant<std::monostate, std::u16string, bool, int32_t>;
using ControlArgs = std::vector<ControlValue>;

struct ControlMember {
  const char* name;
  int32_t dispid;
  std::vector<ControlType> parameters;  // methods; a property has none
  ControlType result;                   // a property: the type it reads and writes
  bool property;
  // Whether it answers as ever on a page the site-lock refuses. Every other member answers there
  // the failure value of its result type (false, empty text, 0, nothing) and leaves the refusal
  // in the last-error text.
  bool servesRefusedPage;
  // Methods: the call with arguments of the listed types. Properties: the read.
  std::function<ControlValue(ControlMethods& control, const ControlArgs& args)> call;
  // Properties only: the write.
  std::function<void(ControlMethods& control, const ControlValue& value)> put;
};

// In dispatch-id order.
const std::vector<ControlMember>& controlMembers();
// Null when the control has no member of that name (names compare exactly).
const ControlMember* findControlMember(std::string_view name);
const ControlMember* findControlMember(int32_t dispid);

}  // namespace ofc
