// The plug-in's instances: the record each one keeps in the browser's per-instance data, and
// the instance functions handed to the browser (creation with the element's parameters,
// destruction, the scriptable-object request and the stream and window functions, which take
// nothing). Called on the browser's plug-in thread.
#pragma once

#include <string>

#include "npapi/npapi_types.h"

namespace ofc::np {

struct PluginInstanceData {
  static constexpr size_t kDomainParameterBytes = 127;

  NPP instance = nullptr;
  // Holds the instance's one reference; null until the object is created.
  NPObject* scriptableObject = nullptr;
  // The element's DoMain parameter, at most 127 bytes.
  std::string domainParameter;
  // The element's QuietNotices parameter asked for no message boxes.
  bool quietNotices = false;
};

// The DoMain parameter of the instance's record; empty without one.
std::string instanceDomainParameter(NPP instance);
// Whether the instance's element asked for no message boxes; false without a record.
bool instanceQuietNotices(NPP instance);

// Fills the instance functions into the browser's table, as far as the size it declares allows.
void fillInstanceFunctions(NPPluginFuncs& table);

}  // namespace ofc::np
