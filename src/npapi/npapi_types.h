// Our declarations of the public NPAPI interface between a browser and a plug-in library: the
// entry-point and function-table types, the scripting records (NPObject, NPClass, NPVariant,
// NPString) and the error codes and variables the plug-in and its test driver use. On 32-bit
// Windows the three library entry points are __stdcall and every table function is __cdecl;
// the layouts below are checked against the 32-bit ABI. Other systems see the same types with
// the default calling convention, so the conversions can be tested natively.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define NP_TABLE_CALL __cdecl
#define NP_ENTRY_CALL __stdcall
#else
#define NP_TABLE_CALL
#define NP_ENTRY_CALL
#endif

namespace ofc::np {

using NPError = int16_t;
using NPBool = unsigned char;
using NPReason = int16_t;
using NPUTF8 = char;
using NPIdentifier = void*;

constexpr NPError kNoError = 0;
constexpr NPError kGenericError = 1;
constexpr NPError kInvalidInstanceError = 2;
constexpr NPError kInvalidFunctableError = 3;
constexpr NPError kOutOfMemoryError = 5;
constexpr NPError kIncompatibleVersionError = 8;

// The version a plug-in's function table declares.
constexpr uint16_t kPluginTableVersion = 27;

// The get-value variables the plug-in answers.
enum NPPVariable : int32_t {
  kPluginNameString = 1,
  kPluginDescriptionString = 2,
  kPluginNeedsXEmbed = 14,
  kPluginScriptableNPObject = 15,
};
using NPNVariable = int32_t;
// The browser variables the plug-in asks for: the page's window object, and the document's
// origin as the browser knows it (a text of NPN_MemAlloc, which the plug-in frees).
constexpr NPNVariable kWindowNPObject = 15;
constexpr NPNVariable kDocumentOrigin = 22;

struct NPInstance {
  void* pdata;  // the plug-in's
  void* ndata;  // the browser's
};
using NPP = NPInstance*;

struct NPSavedData {
  int32_t len;
  void* buf;
};

// Records the plug-in only passes through.
struct NPStream;
struct NPWindow;
struct NPPrint;

struct NPString {
  const NPUTF8* UTF8Characters;  // not NUL-terminated
  uint32_t UTF8Length;
};

struct NPObject;
struct NPClass;

enum class NPVariantType : int32_t { Void, Null, Bool, Int32, Double, String, Object };

struct NPVariant {
  NPVariantType type;
  union {
    bool boolValue;
    int32_t intValue;
    double doubleValue;
    NPString stringValue;
    NPObject* objectValue;
  } value;
};

struct NPObject {
  NPClass* _class;
  uint32_t referenceCount;
};

constexpr uint32_t kClassStructVersion = 3;

struct NPClass {
  uint32_t structVersion;
  NPObject*(NP_TABLE_CALL* allocate)(NPP npp, NPClass* aClass);
  void(NP_TABLE_CALL* deallocate)(NPObject* npobj);
  void(NP_TABLE_CALL* invalidate)(NPObject* npobj);
  bool(NP_TABLE_CALL* hasMethod)(NPObject* npobj, NPIdentifier name);
  bool(NP_TABLE_CALL* invoke)(NPObject* npobj, NPIdentifier name, const NPVariant* args,
                              uint32_t argCount, NPVariant* result);
  bool(NP_TABLE_CALL* invokeDefault)(NPObject* npobj, const NPVariant* args, uint32_t argCount,
                                     NPVariant* result);
  bool(NP_TABLE_CALL* hasProperty)(NPObject* npobj, NPIdentifier name);
  bool(NP_TABLE_CALL* getProperty)(NPObject* npobj, NPIdentifier name, NPVariant* result);
  bool(NP_TABLE_CALL* setProperty)(NPObject* npobj, NPIdentifier name, const NPVariant* value);
  bool(NP_TABLE_CALL* removeProperty)(NPObject* npobj, NPIdentifier name);
  bool(NP_TABLE_CALL* enumerate)(NPObject* npobj, NPIdentifier** value, uint32_t* count);
  bool(NP_TABLE_CALL* construct)(NPObject* npobj, const NPVariant* args, uint32_t argCount,
                                 NPVariant* result);
};

// The instance functions a plug-in hands to the browser, in table order.
struct NPPluginFuncs {
  uint16_t size;
  uint16_t version;
  NPError(NP_TABLE_CALL* newp)(char* pluginType, NPP instance, uint16_t mode, int16_t argc,
                               char* argn[], char* argv[], NPSavedData* saved);
  NPError(NP_TABLE_CALL* destroy)(NPP instance, NPSavedData** save);
  NPError(NP_TABLE_CALL* setwindow)(NPP instance, NPWindow* window);
  NPError(NP_TABLE_CALL* newstream)(NPP instance, char* type, NPStream* stream, NPBool seekable,
                                    uint16_t* stype);
  NPError(NP_TABLE_CALL* destroystream)(NPP instance, NPStream* stream, NPReason reason);
  void(NP_TABLE_CALL* asfile)(NPP instance, NPStream* stream, const char* fname);
  int32_t(NP_TABLE_CALL* writeready)(NPP instance, NPStream* stream);
  int32_t(NP_TABLE_CALL* write)(NPP instance, NPStream* stream, int32_t offset, int32_t len,
                                void* buffer);
  void(NP_TABLE_CALL* print)(NPP instance, NPPrint* platformPrint);
  int16_t(NP_TABLE_CALL* event)(NPP instance, void* event);
  void(NP_TABLE_CALL* urlnotify)(NPP instance, const char* url, NPReason reason, void* notifyData);
  void* javaClass;
  NPError(NP_TABLE_CALL* getvalue)(NPP instance, NPPVariable variable, void* value);
  NPError(NP_TABLE_CALL* setvalue)(NPP instance, NPNVariable variable, void* value);
};

// The browser's functions, in table order, through setexception (the last one the plug-in may
// keep). Entries neither side calls are untyped.
struct NPNetscapeFuncs {
  uint16_t size;
  uint16_t version;
  void* geturl;
  void* posturl;
  void* requestread;
  void* newstream;
  void* write;
  void* destroystream;
  void* status;
  void* uagent;
  void*(NP_TABLE_CALL* memalloc)(uint32_t size);
  void(NP_TABLE_CALL* memfree)(void* ptr);
  void* memflush;
  void* reloadplugins;
  void* getJavaEnv;
  void* getJavaPeer;
  void* geturlnotify;
  void* posturlnotify;
  NPError(NP_TABLE_CALL* getvalue)(NPP instance, NPNVariable variable, void* value);
  void* setvalue;
  void* invalidaterect;
  void* invalidateregion;
  void* forceredraw;
  NPIdentifier(NP_TABLE_CALL* getstringidentifier)(const NPUTF8* name);
  void(NP_TABLE_CALL* getstringidentifiers)(const NPUTF8** names, int32_t nameCount,
                                            NPIdentifier* identifiers);
  void* getintidentifier;
  bool(NP_TABLE_CALL* identifierisstring)(NPIdentifier identifier);
  NPUTF8*(NP_TABLE_CALL* utf8fromidentifier)(NPIdentifier identifier);
  void* intfromidentifier;
  NPObject*(NP_TABLE_CALL* createobject)(NPP npp, NPClass* aClass);
  NPObject*(NP_TABLE_CALL* retainobject)(NPObject* obj);
  void(NP_TABLE_CALL* releaseobject)(NPObject* obj);
  void* invoke;
  void* invokeDefault;
  void* evaluate;
  bool(NP_TABLE_CALL* getproperty)(NPP npp, NPObject* obj, NPIdentifier propertyName,
                                   NPVariant* result);
  void* setproperty;
  void* removeproperty;
  void* hasproperty;
  void* hasmethod;
  void(NP_TABLE_CALL* releasevariantvalue)(NPVariant* variant);
  void* setexception;
};

// The library's exports.
using NP_GetEntryPointsFunc = NPError(NP_ENTRY_CALL*)(NPPluginFuncs* pluginFuncs);
using NP_InitializeFunc = NPError(NP_ENTRY_CALL*)(NPNetscapeFuncs* browserFuncs);
using NP_ShutdownFunc = NPError(NP_ENTRY_CALL*)();
// It takes no arguments, so both calling conventions agree on it.
using NP_GetMIMEDescriptionFunc = const char*(NP_TABLE_CALL*)();

#if defined(_WIN32) && !defined(_WIN64)
// The 32-bit layouts browsers were built against.
static_assert(sizeof(bool) == 1);
static_assert(sizeof(NPInstance) == 8);
static_assert(sizeof(NPString) == 8 && offsetof(NPString, UTF8Length) == 4);
static_assert(sizeof(NPVariant) == 16 && offsetof(NPVariant, value) == 8);
static_assert(sizeof(NPObject) == 8 && offsetof(NPObject, referenceCount) == 4);
static_assert(sizeof(NPClass) == 4 + 12 * 4 && offsetof(NPClass, allocate) == 4 &&
              offsetof(NPClass, construct) == 48);
static_assert(offsetof(NPPluginFuncs, newp) == 4 && offsetof(NPPluginFuncs, javaClass) == 48 &&
              offsetof(NPPluginFuncs, getvalue) == 52 && sizeof(NPPluginFuncs) == 60);
static_assert(offsetof(NPNetscapeFuncs, memalloc) == 36 &&
              offsetof(NPNetscapeFuncs, getvalue) == 68 &&
              offsetof(NPNetscapeFuncs, getproperty) == 136 &&
              offsetof(NPNetscapeFuncs, getstringidentifier) == 88 &&
              offsetof(NPNetscapeFuncs, createobject) == 112 &&
              offsetof(NPNetscapeFuncs, releasevariantvalue) == 156 &&
              sizeof(NPNetscapeFuncs) == 164);
#endif

}  // namespace ofc::np
