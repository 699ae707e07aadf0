// The plug-in's scriptable object: the browser's object record followed by the owning instance
// and the method layer's NpapiMethods, and the class table whose entries hand each
// operation to that layer. The browser creates it through NPN_CreateObject with pluginClass();
// constructing it activates the store with the owning instance's DoMain parameter.
#pragma once

#include <memory>

#include "npapi/npapi_types.h"
#include "script/npapi_methods.h"

namespace ofc::np {

struct ScriptablePluginObject : NPObject {
  NPP instance = nullptr;
  std::unique_ptr<NpapiMethods> methods;
};

NPClass* pluginClass();

}  // namespace ofc::np
