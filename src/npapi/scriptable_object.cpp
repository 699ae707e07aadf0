/*
 * Implements the class table the browser calls for every operation on the plug-in's scriptable
 * object. Each entry turns the identifier into a name and the variants into script values, hands
 * the operation to the object's NpapiMethods, and converts any result back into a variant.
 * allocate builds the object with the owning instance's DoMain parameter, its quiet-notices flag
 * and a callback that reads the page's site on demand; deallocate deletes it. Every entry that
 * reaches the method layer runs inside guarded, so a thrown exception becomes a false answer.
 * Removing properties, enumerating and constructing are always refused.
 */
#include "npapi/scriptable_object.h"

#include <string>

#include "npapi/module_state.h"
#include "npapi/page_address.h"
#include "npapi/plugin_instance.h"
#include "npapi/variant_conversion.h"

namespace ofc::np {
namespace {

// No exception may reach the browser: an operation that throws answers like a refused one.
template <typename Operation>
bool guarded(Operation operation) {
  try {
    return operation();
  } catch (...) {
    return false;
  }
}

// The cast holds because objects of pluginClass() are made only by allocate, each as a
// ScriptablePluginObject.
NpapiMethods* methodsOf(NPObject* object) {
  return object ? static_cast<ScriptablePluginObject*>(object)->methods.get() : nullptr;
}

// A result as the browser receives it: a void result leaves what the browser put there.
bool answer(const ScriptValue& value, NPVariant* result) {
  if (value.type == ScriptValue::Type::Void) return true;
  // A null result pointer or a failed string allocation makes the whole call answer false.
  return result && toVariant(value, browserFunctions().memalloc, *result);
}

NPObject* NP_TABLE_CALL allocate(NPP npp, NPClass*) {
  try {
    // Runs on every allocation, before the method layer is built.
    registerIdentifiers();
    auto object = std::make_unique<ScriptablePluginObject>();
    object->instance = npp;
    // The lambda calls pageSiteOf each time the method layer asks, using the instance captured
    // here, so the site is read when it is needed and not at creation.
    object->methods = std::make_unique<NpapiMethods>(
        processState(), instanceDomainParameter(npp), [npp] { return pageSiteOf(npp); },
        instanceQuietNotices(npp));
    return object.release();
  } catch (...) {
    // A throw here, including from NpapiMethods' constructor, frees the partly built object
    // through the unique_ptr and returns null to createobject.
    return nullptr;
  }
}

void NP_TABLE_CALL deallocate(NPObject* object) {
  // Destroying the methods releases the shared connection; the last object closes it.
  delete static_cast<ScriptablePluginObject*>(object);
}

// The method layer stays alive until deallocate.
void NP_TABLE_CALL invalidate(NPObject*) {}

bool NP_TABLE_CALL hasMethod(NPObject* object, NPIdentifier name) {
  const char* text = identifierName(name);
  NpapiMethods* methods = methodsOf(object);
  // An identifier that is not a string, or an object without methods, answers false without
  // calling the method layer.
  return text && methods && guarded([&] { return methods->hasMethod(text); });
}

bool NP_TABLE_CALL invoke(NPObject* object, NPIdentifier name, const NPVariant* args,
                          uint32_t argCount, NPVariant* result) {
  const char* text = identifierName(name);
  NpapiMethods* methods = methodsOf(object);
  if (!text || !methods) return false;
  return guarded([&] {
    ScriptValue value;
    // A method that fails and a result that cannot be converted both answer false.
    return methods->invoke(text, fromVariants(args, argCount), value) && answer(value, result);
  });
}

// Any arguments are ignored.
bool NP_TABLE_CALL invokeDefault(NPObject* object, const NPVariant*, uint32_t, NPVariant* result) {
  NpapiMethods* methods = methodsOf(object);
  return methods && guarded([&] { return answer(methods->invokeDefault(), result); });
}

bool NP_TABLE_CALL hasProperty(NPObject* object, NPIdentifier name) {
  const char* text = identifierName(name);
  NpapiMethods* methods = methodsOf(object);
  return text && methods && guarded([&] { return methods->hasProperty(text); });
}

bool NP_TABLE_CALL getProperty(NPObject* object, NPIdentifier name, NPVariant* result) {
  const char* text = identifierName(name);
  NpapiMethods* methods = methodsOf(object);
  if (!methods) return false;
  return guarded([&] {
    ScriptValue value;
    // Names that are not ours answer no value, as the method layer's other names do.
    if (text && !methods->getProperty(text, value)) return false;
    return answer(value, result);
  });
}

bool NP_TABLE_CALL setProperty(NPObject* object, NPIdentifier name, const NPVariant* value) {
  const char* text = identifierName(name);
  NpapiMethods* methods = methodsOf(object);
  if (!text || !methods || !value) return false;
  return guarded([&] {
    // fromVariant turns a null object into Null, so only a non-null object reaches the retain
    // below as Object.
    const PropertyWrite write = methods->setProperty(text, fromVariant(*value));
    // The one object a property takes is the CallBackReady callback, kept with a reference of
    // ours for the life of the library.
    if (write == PropertyWrite::Taken && value->type == NPVariantType::Object) {
      const auto retain = browserFunctions().retainobject;
      // Without a retainobject entry the pointer is kept without a reference of ours.
      callBackObject() = retain ? retain(value->value.objectValue) : value->value.objectValue;
    }
    // Any answer other than Refused counts as success.
    return write != PropertyWrite::Refused;
  });
}

bool NP_TABLE_CALL removeProperty(NPObject*, NPIdentifier) {
  // Properties cannot be removed.
  return false;
}

bool NP_TABLE_CALL enumerate(NPObject*, NPIdentifier**, uint32_t*) {
  // The object lists no properties.
  return false;
}

bool NP_TABLE_CALL construct(NPObject*, const NPVariant*, uint32_t, NPVariant*) {
  // The object cannot be used as a constructor.
  return false;
}

}  // namespace

NPClass* pluginClass() {
  // One static table shared by every instance, with its entries in NPClass order; structVersion 3
  // declares every entry through construct.
  static NPClass table = {kClassStructVersion,
                          allocate,
                          deallocate,
                          invalidate,
                          hasMethod,
                          invoke,
                          invokeDefault,
                          hasProperty,
                          getProperty,
                          setProperty,
                          removeProperty,
                          enumerate,
                          construct};
  return &table;
}

}  // namespace ofc::np
