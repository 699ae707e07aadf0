/*
 * Holds the process-wide objects as function-local statics; the identifier table and the
 * ProcessState are created on the heap and never deleted, so nothing runs for them when the
 * library is unloaded. registerIdentifiers reads browserFunctions, so it finds the browser's
 * getstringidentifier only after NP_Initialize filled the table; identifierName maps a registered
 * identifier back to its name.
 */
#include "npapi/module_state.h"

#include <vector>

#include "script/npapi_members.h"

namespace ofc::np {
namespace {

struct IdentifierTable {
  std::vector<const char*> names = npapiIdentifierNames();
  // One slot per name, null until registered.
  std::vector<NPIdentifier> identifiers = std::vector<NPIdentifier>(names.size(), nullptr);
};

IdentifierTable& identifierTable() {
  static IdentifierTable* table = new IdentifierTable();
  return *table;
}

}  // namespace

NPNetscapeFuncs& browserFunctions() {
  static NPNetscapeFuncs functions{};
  return functions;
}

ProcessState& processState() {
  static ProcessState* state = new ProcessState(Flavour::npapi(), systemPlatform());
  return *state;
}

void registerIdentifiers() {
  IdentifierTable& table = identifierTable();
  const auto getIdentifier = browserFunctions().getstringidentifier;
  for (size_t i = 0; i < table.names.size(); ++i) {
    // Without the browser's function every slot stays null.
    table.identifiers[i] = getIdentifier ? getIdentifier(table.names[i]) : nullptr;
  }
}

const char* identifierName(NPIdentifier identifier) {
  // The null check keeps an unregistered slot from matching a null identifier.
  if (!identifier) return nullptr;
  const IdentifierTable& table = identifierTable();
  for (size_t i = 0; i < table.names.size(); ++i) {
    if (table.identifiers[i] == identifier) return table.names[i];
  }
  return nullptr;
}

// A reference is returned so that callers can set the object.
NPObject*& callBackObject() {
  static NPObject* object = nullptr;
  return object;
}

}  // namespace ofc::np
