/*
 * Converts between browser variants and the method layer's script values in both directions.
 * fromVariant maps each variant type to its script counterpart but keeps only whether an object
 * was present. fromVariants applies it across an argument array. toVariant builds the whole
 * variant locally and copies it into result only on success, so a failure leaves result untouched.
 * String results go into a buffer taken from the browser's allocator.
 */
#include "npapi/variant_conversion.h"

#include <cstring>
#include <limits>

namespace ofc::np {

ScriptValue fromVariant(const NPVariant& variant) {
  switch (variant.type) {
    case NPVariantType::Bool:
      return ScriptValue::makeBool(variant.value.boolValue);
    case NPVariantType::Int32:
      return ScriptValue::makeInt(variant.value.intValue);
    case NPVariantType::Double:
      return ScriptValue::makeDouble(variant.value.doubleValue);
    case NPVariantType::String: {
      const NPString& text = variant.value.stringValue;
      // A null character pointer reads as empty, whatever length comes with it.
      if (!text.UTF8Characters) return ScriptValue::makeString(std::string());
      return ScriptValue::makeString(std::string(text.UTF8Characters, text.UTF8Length));
    }
    case NPVariantType::Object: {
      ScriptValue object;
      // The script value carries no pointer or reference, only the type: Object when non-null,
      // Null otherwise.
      object.type = variant.value.objectValue ? ScriptValue::Type::Object : ScriptValue::Type::Null;
      return object;
    }
    case NPVariantType::Null: {
      ScriptValue null;
      null.type = ScriptValue::Type::Null;
      return null;
    }
    case NPVariantType::Void:
      break;
  }
  // Void, and any type a browser might add later.
  return ScriptValue();
}

std::vector<ScriptValue> fromVariants(const NPVariant* args, uint32_t count) {
  std::vector<ScriptValue> values;
  if (!args) return values;
  // count is taken as the length of args.
  values.reserve(count);
  for (uint32_t i = 0; i < count; ++i) values.push_back(fromVariant(args[i]));
  return values;
}

bool toVariant(const ScriptValue& value, MemAlloc memAlloc, NPVariant& result) {
  NPVariant converted{};
  switch (value.type) {
    case ScriptValue::Type::Void:
      converted.type = NPVariantType::Void;
      break;
    case ScriptValue::Type::Null:
      converted.type = NPVariantType::Null;
      break;
    case ScriptValue::Type::Bool:
      converted.type = NPVariantType::Bool;
      converted.value.boolValue = value.boolValue;
      break;
    case ScriptValue::Type::Int32:
      converted.type = NPVariantType::Int32;
      converted.value.intValue = value.intValue;
      break;
    case ScriptValue::Type::Double:
      converted.type = NPVariantType::Double;
      converted.value.doubleValue = value.doubleValue;
      break;
    case ScriptValue::Type::String: {
      const std::string& text = value.stringValue;
      // The buffer holds the text and a NUL after it, for browsers that look for one.
      if (!memAlloc || text.size() >= std::numeric_limits<uint32_t>::max()) return false;
      const auto length = static_cast<uint32_t>(text.size());
      auto* buffer = static_cast<char*>(memAlloc(length + 1));
      if (!buffer) return false;
      std::memcpy(buffer, text.data(), length);
      buffer[length] = '\0';
      converted.type = NPVariantType::String;
      converted.value.stringValue = NPString{buffer, length};
      break;
    }
    case ScriptValue::Type::Object:
      // No member answers an object.
      return false;
  }
  // result is written only here, after every way to fail has passed.
  result = converted;
  return true;
}

}  // namespace ofc::np
