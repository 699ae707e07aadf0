/*
 * Builds typed script values and converts the lifetime argument of setLocalItem into seconds. Each
 * factory sets only its own field and leaves the others at their defaults. lifetimeArgument
 * accepts an Int32, or a Double truncated toward zero, and answers nothing for any other type or
 * for anything below -1.
 */
#include "script/script_value.h"

#include <cmath>
#include <limits>
#include <utility>

namespace ofc {

ScriptValue ScriptValue::makeBool(bool value) {
  ScriptValue v;
  v.type = Type::Bool;
  v.boolValue = value;
  return v;
}

ScriptValue ScriptValue::makeInt(int32_t value) {
  ScriptValue v;
  v.type = Type::Int32;
  v.intValue = value;
  return v;
}

ScriptValue ScriptValue::makeDouble(double value) {
  ScriptValue v;
  v.type = Type::Double;
  v.doubleValue = value;
  return v;
}

ScriptValue ScriptValue::makeString(std::string value) {
  ScriptValue v;
  v.type = Type::String;
  v.stringValue = std::move(value);
  return v;
}

std::optional<int32_t> lifetimeArgument(const ScriptValue& value) {
  int32_t seconds = 0;
  if (value.type == ScriptValue::Type::Int32) {
    seconds = value.intValue;
  } else if (value.type == ScriptValue::Type::Double) {
    // A double of 7.9 becomes 7 and -1.5 becomes -1, so both are accepted. -2.0 fails the range
    // test.
    const double truncated = std::trunc(value.doubleValue);
    // NaN and values beyond 32 bits are no lifetime at all.
    if (!(truncated >= -1.0 && truncated <= std::numeric_limits<int32_t>::max())) {
      return std::nullopt;
    }
    seconds = static_cast<int32_t>(truncated);
  } else {
    return std::nullopt;
  }
  if (seconds < -1) return std::nullopt;
  return seconds;
}

}  // namespace ofc
