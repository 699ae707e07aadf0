/*
 * All of the browser's state lives in function-local statics: interned identifiers, live objects,
 * memalloc buffers, the page address and the document origin. functionTable points the plug-in at
 * functions that update these records, and the driver reads the same records through
 * liveObjectCount, isLive and isAllocated to check the plug-in's behaviour. getvalue hands out a
 * new window object; reading its "location" makes a new location object, whose "href" getter
 * copies the page address into a memalloc buffer. Every object the plug-in receives carries one
 * reference for the receiver to release.
 */
#include "browser_functions.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace ofc::browser {
namespace {

using namespace np;

// Identifiers are the interned names themselves: the same name, the same identifier.
std::map<std::string, std::unique_ptr<std::string>>& identifiers() {
  // Each name is held by a unique_ptr, so the string's address, which is the identifier, stays
  // fixed however the map grows.
  static std::map<std::string, std::unique_ptr<std::string>> table;
  return table;
}

std::set<const NPObject*>& liveObjects() {
  static std::set<const NPObject*> objects;
  return objects;
}

std::set<const void*>& allocations() {
  static std::set<const void*> buffers;
  return buffers;
}

void* NP_TABLE_CALL memAlloc(uint32_t size) {
  // A size of 0 asks for one byte, so a non-null buffer can be recorded and later freed.
  void* buffer = std::malloc(size ? size : 1);
  if (buffer) allocations().insert(buffer);
  return buffer;
}

void NP_TABLE_CALL memFree(void* buffer) {
  if (!buffer) return;
  // Freeing removes the buffer from the record, so isAllocated turns false for it.
  allocations().erase(buffer);
  std::free(buffer);
}

NPIdentifier NP_TABLE_CALL getStringIdentifier(const NPUTF8* name) {
  return name ? identifier(name) : nullptr;
}

void NP_TABLE_CALL getStringIdentifiers(const NPUTF8** names, int32_t count, NPIdentifier* out) {
  for (int32_t i = 0; names && out && i < count; ++i) out[i] = getStringIdentifier(names[i]);
}

bool NP_TABLE_CALL identifierIsString(NPIdentifier id) {
  // This is a linear search: an identifier is a string identifier only if it is the address of one
  // of the interned names. Null or any other pointer gives false.
  for (const auto& entry : identifiers()) {
    if (entry.second.get() == id) return true;
  }
  return false;
}

NPUTF8* NP_TABLE_CALL utf8FromIdentifier(NPIdentifier id) {
  if (!identifierIsString(id)) return nullptr;
  const std::string& name = *static_cast<std::string*>(id);
  // The copy comes from memAlloc, so the plug-in frees it with memfree.
  auto* copy = static_cast<NPUTF8*>(memAlloc(static_cast<uint32_t>(name.size() + 1)));
  if (copy) std::memcpy(copy, name.c_str(), name.size() + 1);
  return copy;
}

NPObject* NP_TABLE_CALL createObject(NPP npp, NPClass* aClass) {
  if (!aClass) return nullptr;
  // The class's allocate is used if it has one; otherwise a plain malloc is used, which
  // releaseObject matches with free.
  NPObject* object = aClass->allocate ? aClass->allocate(npp, aClass)
                                      : static_cast<NPObject*>(std::malloc(sizeof(NPObject)));
  if (!object) return nullptr;
  object->_class = aClass;
  object->referenceCount = 1;
  liveObjects().insert(object);
  return object;
}

NPObject* NP_TABLE_CALL retainObject(NPObject* object) {
  if (object) ++object->referenceCount;
  return object;
}

void NP_TABLE_CALL releaseObject(NPObject* object) {
  // A count already at 0 is left alone. Only the release that takes the count from 1 to 0 forgets
  // the object and deallocates it.
  if (!object || object->referenceCount == 0 || --object->referenceCount > 0) return;
  liveObjects().erase(object);
  if (object->_class && object->_class->deallocate) {
    object->_class->deallocate(object);
  } else {
    std::free(object);
  }
}

void NP_TABLE_CALL releaseVariant(NPVariant* variant) {
  if (!variant) return;
  if (variant->type == NPVariantType::String) {
    memFree(const_cast<NPUTF8*>(variant->value.stringValue.UTF8Characters));
  } else if (variant->type == NPVariantType::Object) {
    releaseObject(variant->value.objectValue);
  }
  *variant = NPVariant{};
}

std::optional<std::string>& pageAddress() {
  static std::optional<std::string> address;
  return address;
}

// A class of the page's objects: allocation and, where given, one property getter.
NPClass pageClass(bool(NP_TABLE_CALL* getProperty)(NPObject*, NPIdentifier, NPVariant*)) {
  NPClass table{};
  table.structVersion = kClassStructVersion;
  table.getProperty = getProperty;
  return table;
}

bool NP_TABLE_CALL locationProperty(NPObject*, NPIdentifier name, NPVariant* result) {
  // Comparing pointers works because identifier() interns names: "href" always maps to the same
  // pointer.
  if (!result || name != identifier("href") || !pageAddress() || pageAddress()->empty()) {
    return false;
  }
  const std::string& href = *pageAddress();
  // Browsers count the bytes; the NUL after them is a courtesy to careless readers.
  auto* text = static_cast<NPUTF8*>(memAlloc(static_cast<uint32_t>(href.size() + 1)));
  if (!text) return false;
  std::memcpy(text, href.c_str(), href.size() + 1);
  result->type = NPVariantType::String;
  result->value.stringValue = NPString{text, static_cast<uint32_t>(href.size())};
  return true;
}

NPClass locationClass = pageClass(locationProperty);

bool NP_TABLE_CALL windowProperty(NPObject*, NPIdentifier name, NPVariant* result) {
  if (!result || name != identifier("location")) return false;
  // Each read makes a new location object with one reference, owned by the caller.
  NPObject* location = createObject(nullptr, &locationClass);
  if (!location) return false;
  result->type = NPVariantType::Object;
  result->value.objectValue = location;
  return true;
}

NPClass windowClass = pageClass(windowProperty);

std::optional<std::string>& documentOrigin() {
  static std::optional<std::string> origin;
  return origin;
}

NPError NP_TABLE_CALL getValue(NPP, NPNVariable variable, void* value) {
  // The origin is copied into a memalloc buffer that the plug-in must free.
  if (variable == kDocumentOrigin && value && documentOrigin()) {
    const std::string& origin = *documentOrigin();
    auto* text = static_cast<char*>(memAlloc(static_cast<uint32_t>(origin.size() + 1)));
    if (!text) return kOutOfMemoryError;
    std::memcpy(text, origin.c_str(), origin.size() + 1);
    *static_cast<char**>(value) = text;
    return kNoError;
  }
  // Any other variable, a null out pointer, or an unset page address gets the generic error.
  if (variable != kWindowNPObject || !value || !pageAddress()) return kGenericError;
  NPObject* window = createObject(nullptr, &windowClass);
  *static_cast<NPObject**>(value) = window;
  return window ? kNoError : kOutOfMemoryError;
}

bool NP_TABLE_CALL getProperty(NPP, NPObject* object, NPIdentifier name, NPVariant* result) {
  if (!object || !object->_class || !object->_class->getProperty) return false;
  return object->_class->getProperty(object, name, result);
}

// The class of the page's plain objects: nothing but allocation.
NPClass pageObjectClass = pageClass(nullptr);

}  // namespace

np::NPNetscapeFuncs functionTable() {
  NPNetscapeFuncs table{};
  // The size tells the plug-in how many entries the table carries.
  table.size = sizeof table;
  // Major version 0: the one every plug-in of this kind accepts.
  table.version = kPluginTableVersion;
  table.memalloc = memAlloc;
  table.memfree = memFree;
  table.getstringidentifier = getStringIdentifier;
  table.getstringidentifiers = getStringIdentifiers;
  table.identifierisstring = identifierIsString;
  table.utf8fromidentifier = utf8FromIdentifier;
  table.createobject = createObject;
  table.retainobject = retainObject;
  table.releaseobject = releaseObject;
  table.releasevariantvalue = releaseVariant;
  table.getvalue = getValue;
  table.getproperty = getProperty;
  return table;
}

np::NPIdentifier identifier(const char* name) {
  auto& table = identifiers();
  auto found = table.find(name);
  if (found == table.end()) {
    // A name is stored only on its first use; later calls return the same pointer.
    found = table.emplace(name, std::make_unique<std::string>(name)).first;
  }
  return found->second.get();
}

size_t liveObjectCount() {
  return liveObjects().size();
}

bool isLive(const np::NPObject* object) {
  return liveObjects().count(object) > 0;
}

bool isAllocated(const void* buffer) {
  return allocations().count(buffer) > 0;
}

void setDocumentOrigin(std::optional<std::string> origin) {
  documentOrigin() = std::move(origin);
}

std::optional<std::string> originOf(const std::string& url) {
  const size_t scheme = url.find("://");
  // "://" at position 0 means there is no scheme, so "://host" gives none.
  if (scheme == std::string::npos || scheme == 0) return std::nullopt;
  const size_t authority = url.find_first_of("/?#", scheme + 3);
  return url.substr(0, authority);
}

void setPageAddress(std::optional<std::string> url) {
  pageAddress() = std::move(url);
}

np::NPObject* createPageObject() {
  return createObject(nullptr, &pageObjectClass);
}

np::NPObject* retain(np::NPObject* object) {
  return retainObject(object);
}

void release(np::NPObject* object) {
  releaseObject(object);
}

void releaseVariantValue(np::NPVariant& variant) {
  releaseVariant(&variant);
}

}  // namespace ofc::browser
