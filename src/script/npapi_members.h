// The NPAPI plug-in's script methods, listed once: the name the browser asks for and the
// ScriptableMethods member it calls. The plug-in's identifier table, its hasMethod and invoke,
// and the script host take every call through this list. The properties (DoMain,
// CallBackReady) are ScriptableMethods' own.
#pragma once

#include <string_view>
#include <vector>

#include "script/npapi_methods.h"

namespace ofc {

// What a member answers, for the failure value of a call the site-lock refuses.
enum class NpapiResult { None, Boolean, Text, Integer };

struct NpapiMember {
  const char* name;
  NpapiResult result;
  // False when the call fails toward the browser.
  bool (*call)(ScriptableMethods& object, const ScriptableMethods::Args& args, ScriptValue& result);
};

const std::vector<NpapiMember>& npapiMembers();
// The plug-in's identifier table: every member and the two properties, in the order the
// plug-in registers them with the browser.
std::vector<const char*> npapiIdentifierNames();
// Null when there is no method of that name (names compare exactly, as identifiers do).
const NpapiMember* findNpapiMember(std::string_view name);

}  // namespace ofc
