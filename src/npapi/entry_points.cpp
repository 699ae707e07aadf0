// The library's four exports, as a browser calls them: the instance functions first, then the
// browser's own table, and the MIME description for browsers that ask the library for it.
#include <algorithm>
#include <cstring>

#include "npapi/module_state.h"
#include "npapi/plugin_instance.h"

using namespace ofc::np;

extern "C" {

NPError NP_ENTRY_CALL NP_GetEntryPoints(NPPluginFuncs* pluginFuncs) {
  if (!pluginFuncs) return kInvalidFunctableError;
  fillInstanceFunctions(*pluginFuncs);
  return kNoError;
}

NPError NP_ENTRY_CALL NP_Initialize(NPNetscapeFuncs* browserFuncs) {
  if (!browserFuncs) return kInvalidFunctableError;
  if ((browserFuncs->version >> 8) > 0) return kIncompatibleVersionError;
  // Only as much as the browser's table holds is read; entries it lacks stay null.
  NPNetscapeFuncs copy{};
  std::memcpy(&copy, browserFuncs, std::min<size_t>(browserFuncs->size, sizeof(NPNetscapeFuncs)));
  copy.size = browserFuncs->size;
  copy.version = browserFuncs->version;
  browserFunctions() = copy;
  return kNoError;
}

NPError NP_ENTRY_CALL NP_Shutdown() {
  return kNoError;
}

const char* NP_TABLE_CALL NP_GetMIMEDescription() {
  return "application/quorvaneOfflineCache-plugin:*.*:Quorvane Plugin";
}

}  // extern "C"
