// Browser variants to the method layer's script values and back. A string argument is read
// within the length the browser gave, never up to a NUL; an object argument reaches the method
// layer as null, since no method takes one. String results are copied into a buffer of the
// browser's allocator, which the browser owns and frees.
#pragma once

#include <cstdint>
#include <vector>

#include "npapi/npapi_types.h"
#include "script/script_value.h"

namespace ofc::np {

using MemAlloc = void*(NP_TABLE_CALL*)(uint32_t size);

ScriptValue fromVariant(const NPVariant& variant);
// No arguments when the browser passed none (or no array).
std::vector<ScriptValue> fromVariants(const NPVariant* args, uint32_t count);

// False when the browser could not allocate a string result; result is left untouched then.
bool toVariant(const ScriptValue& value, MemAlloc memAlloc, NPVariant& result);

}  // namespace ofc::np
