/*
 * Keeps each browser instance's record in the instance's pdata and fills the table of instance
 * functions the browser calls. newInstance reads the element's QuietNotices and DoMain parameters
 * into a new record and may create the scriptable object at once. getValue answers the name,
 * description, XEmbed and scriptable-object requests, creating the object on the first request if
 * none exists yet. destroyInstance drops the record's reference and deletes the record. The record
 * must sit in pdata before the object is created, since allocate reads the DoMain and QuietNotices
 * values back through the instance.
 */
#include "npapi/plugin_instance.h"

#include <cstring>
#include <new>

#include "npapi/module_state.h"
#include "npapi/scriptable_object.h"
#include "script/npapi_methods.h"

namespace ofc::np {
namespace {

// The byte count writeReady reports it will accept; write then takes whatever length it is
// offered.
constexpr int32_t kWholeStreamAccepted = 0x0FFFFFFF;

// Null for a null instance; otherwise whatever pdata holds, which destroyInstance sets back to
// null.
PluginInstanceData* recordOf(NPP instance) {
  return instance ? static_cast<PluginInstanceData*>(instance->pdata) : nullptr;
}

// Null when the browser's table has no createobject entry or creation fails; the browser builds
// the object through pluginClass()'s allocate.
NPObject* createScriptableObject(NPP instance) {
  const auto create = browserFunctions().createobject;
  return create ? create(instance, pluginClass()) : nullptr;
}

// Without a releaseobject entry nothing is released.
void releaseObject(NPObject* object) {
  if (const auto release = browserFunctions().releaseobject) release(object);
}

// A parameter value is the browser's NUL-terminated text; no more than the record keeps is read.
std::string parameterValue(const char* value) {
  if (!value) return std::string();
  const size_t limit = PluginInstanceData::kDomainParameterBytes;
  // At most 127 bytes are searched: "abc" yields 3 characters, and a 300-byte value with no
  // earlier NUL is cut to its first 127.
  const void* nul = std::memchr(value, '\0', limit);
  return std::string(value, nul ? static_cast<const char*>(nul) - value : limit);
}

// Creation: a DoMain parameter creates the scriptable object at once (and with it the store
// activation); without one the object waits for the browser's first request. The record holds
// one reference however many DoMain parameters the element has, so that destroying the instance
// lets the object go once the browser has released its own.
NPError NP_TABLE_CALL newInstance(char*, NPP instance, uint16_t, int16_t argc, char* argn[],
                                  char* argv[], NPSavedData*) {
  // With no instance there is nowhere to keep a record.
  if (!instance) return kInvalidInstanceError;
  // Copying parameter values can throw; any exception is answered as out of memory instead of
  // reaching the browser.
  try {
    auto* record = new (std::nothrow) PluginInstanceData();
    if (!record) return kOutOfMemoryError;
    record->instance = instance;
    // Read before any DoMain parameter creates the object, wherever the element lists it.
    for (int16_t i = 0; argn && argv && i < argc; ++i) {
      if (argn[i] && std::strcmp(argn[i], NpapiMethods::kQuietNoticesParameter) == 0) {
        // Each QuietNotices parameter overwrites the flag, so the last one listed decides.
        record->quietNotices = NpapiMethods::asksQuietNotices(parameterValue(argv[i]));
      }
    }
    for (int16_t i = 0; argn && argv && i < argc; ++i) {
      // Each DoMain overwrites domainParameter, so the record ends with the last value.
      if (!argn[i] || std::strcmp(argn[i], "DoMain") != 0) continue;
      record->domainParameter = parameterValue(argv[i]);
      // The object is created at most once, built with the DoMain value as it stands then (the
      // first one); later DoMain parameters only change the record. If creation fails, the next
      // DoMain tries again.
      if (!record->scriptableObject) {
        // allocate reads the record through the instance, so pdata must be set before creation.
        instance->pdata = record;
        record->scriptableObject = createScriptableObject(instance);
      }
    }
    // Set again for elements without a DoMain, where the loop never stored it.
    instance->pdata = record;
    return kNoError;
  } catch (...) {
    return kOutOfMemoryError;
  }
}

NPError NP_TABLE_CALL destroyInstance(NPP instance, NPSavedData**) {
  if (!instance) return kInvalidInstanceError;
  PluginInstanceData* record = recordOf(instance);
  // An instance with no record is not an error.
  if (!record) return kNoError;
  // Cleared first, so no call reaching this instance during the release finds a record about to be
  // deleted.
  instance->pdata = nullptr;
  // Drops only the record's reference; the object is deallocated once the browser has released its
  // own as well.
  if (record->scriptableObject) releaseObject(record->scriptableObject);
  delete record;
  return kNoError;
}

NPError NP_TABLE_CALL setWindow(NPP instance, NPWindow*) {
  // The plug-in draws nothing; the window is accepted and ignored.
  return instance ? kNoError : kInvalidInstanceError;
}

// Streams are accepted but their data is only dropped by write.
NPError NP_TABLE_CALL newStream(NPP instance, char*, NPStream*, NPBool, uint16_t*) {
  return instance ? kNoError : kInvalidInstanceError;
}

NPError NP_TABLE_CALL destroyStream(NPP instance, NPStream*, NPReason) {
  return instance ? kNoError : kInvalidInstanceError;
}

void NP_TABLE_CALL streamAsFile(NPP, NPStream*, const char*) {}

int32_t NP_TABLE_CALL writeReady(NPP instance, NPStream*) {
  return instance ? kWholeStreamAccepted : kInvalidInstanceError;
}

// Everything offered is accepted and dropped.
int32_t NP_TABLE_CALL write(NPP instance, NPStream*, int32_t, int32_t len, void*) {
  // Reporting len as written tells the browser every byte was consumed.
  return instance ? len : kInvalidInstanceError;
}

void NP_TABLE_CALL print(NPP, NPPrint*) {}

int16_t NP_TABLE_CALL handleEvent(NPP, void*) {
  // Zero reports the event as not handled.
  return 0;
}

void NP_TABLE_CALL urlNotify(NPP, const char*, NPReason, void*) {}

// Creates the object here when no DoMain parameter did at instance creation. The browser gets its
// own reference from retainobject while the record keeps its one; without retainobject nothing is
// written to value.
NPError scriptableObject(PluginInstanceData& record, void* value) {
  if (!record.scriptableObject) record.scriptableObject = createScriptableObject(record.instance);
  if (!record.scriptableObject) return kGenericError;
  const auto retain = browserFunctions().retainobject;
  if (!retain) return kGenericError;
  *static_cast<NPObject**>(value) = retain(record.scriptableObject);
  return kNoError;
}

NPError NP_TABLE_CALL getValue(NPP instance, NPPVariable variable, void* value) {
  if (!instance) return kInvalidInstanceError;
  PluginInstanceData* record = recordOf(instance);
  // A missing record or a null value pointer is a generic error.
  if (!record || !value) return kGenericError;
  try {
    switch (variable) {
      case kPluginNameString:
        *static_cast<const char**>(value) = "VERorevarOrez";
        return kNoError;
      case kPluginDescriptionString:
        *static_cast<const char**>(value) = "NPRuntime scriptability API test plugin";
        return kNoError;
      case kPluginNeedsXEmbed:
        *static_cast<NPBool*>(value) = 1;
        return kNoError;
      case kPluginScriptableNPObject:
        return scriptableObject(*record, value);
    }
  } catch (...) {
    return kGenericError;
  }
  // A variable not listed in the switch falls through to a generic error.
  return kGenericError;
}

NPError NP_TABLE_CALL setValue(NPP instance, NPNVariable, void*) {
  // Any browser variable is accepted and ignored.
  return instance ? kNoError : kInvalidInstanceError;
}

// Writes one entry when the browser's table is large enough to hold it.
template <typename Entry>
void fill(NPPluginFuncs& table, Entry NPPluginFuncs::*field, Entry entry) {
  // Example on 32-bit Windows: getvalue ends at byte 56 and setvalue at 60, so a table declaring
  // size 56 gets getvalue but keeps its own setvalue.
  const auto* base = reinterpret_cast<const char*>(&table);
  const auto* end = reinterpret_cast<const char*>(&(table.*field) + 1);
  if (static_cast<size_t>(end - base) <= table.size) table.*field = entry;
}

}  // namespace

std::string instanceDomainParameter(NPP instance) {
  const PluginInstanceData* record = recordOf(instance);
  return record ? record->domainParameter : std::string();
}

bool instanceQuietNotices(NPP instance) {
  const PluginInstanceData* record = recordOf(instance);
  return record && record->quietNotices;
}

// The version field lies in the table's first four bytes and is written whatever size the browser
// declares; each function goes in only if its whole slot fits within that size.
void fillInstanceFunctions(NPPluginFuncs& table) {
  table.version = kPluginTableVersion;
  fill(table, &NPPluginFuncs::newp, newInstance);
  fill(table, &NPPluginFuncs::destroy, destroyInstance);
  fill(table, &NPPluginFuncs::setwindow, setWindow);
  fill(table, &NPPluginFuncs::newstream, newStream);
  fill(table, &NPPluginFuncs::destroystream, destroyStream);
  fill(table, &NPPluginFuncs::asfile, streamAsFile);
  fill(table, &NPPluginFuncs::writeready, writeReady);
  fill(table, &NPPluginFuncs::write, write);
  fill(table, &NPPluginFuncs::print, print);
  fill(table, &NPPluginFuncs::event, handleEvent);
  fill(table, &NPPluginFuncs::urlnotify, urlNotify);
  // No Java class is offered.
  fill(table, &NPPluginFuncs::javaClass, static_cast<void*>(nullptr));
  fill(table, &NPPluginFuncs::getvalue, getValue);
  fill(table, &NPPluginFuncs::setvalue, setValue);
}

}  // namespace ofc::np
