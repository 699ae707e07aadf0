// A value as NPAPI page script hands it over or receives it: void, null, boolean, 32-bit
// integer, double, UTF-8 string or a script object (which object is the binding's business: only
// that it is one reaches here, and no member answers one).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ofc {

struct ScriptValue {
  enum class Type { Void, Null, Bool, Int32, Double, String, Object };

  Type type = Type::Void;
  bool boolValue = false;
  int32_t intValue = 0;
  double doubleValue = 0;
  std::string stringValue;

  static ScriptValue makeBool(bool value);
  static ScriptValue makeInt(int32_t value);
  static ScriptValue makeDouble(double value);
  static ScriptValue makeString(std::string value);

  bool isString() const { return type == Type::String; }
  bool isBool() const { return type == Type::Bool; }
};

// The lifetime argument of setLocalItem: an integer, or a double truncated toward zero; only -1
// and values of 0 or more are accepted.
std::optional<int32_t> lifetimeArgument(const ScriptValue& value);

}  // namespace ofc
