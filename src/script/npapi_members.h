// The NPAPI plug-in's script members, listed once: the methods and properties the browser asks
// for, in the order the plug-in registers their identifiers, each with the NpapiMethods members it
// calls and what it answers on a page the site-lock refuses. The plug-in's identifier table, its
// hasMethod, invoke and property calls, and the script host take every call through this list.
#pragma once

#include <string_view>
#include <vector>

#include "script/npapi_methods.h"

namespace ofc {

// What a member answers; a refused page gets the failure value of it (false, empty text, 0,
// nothing).
enum class NpapiResult { None, Boolean, Text, Integer };

enum class NpapiMemberKind {
  Method,
  // Known to the browser, but every call of it fails toward the browser.
  FailingMethod,
  Property,
};

struct NpapiMember {
  const char* name;
  NpapiMemberKind kind;
  NpapiResult result;
  // Whether a method answers as ever on a page the site-lock refuses. Property reads answer on
  // every page; property writes there change nothing.
  bool servesRefusedPage;
  // Methods: false when the call fails toward the browser.
  bool (*call)(NpapiMethods& object, const NpapiMethods::Args& args, ScriptValue& result);
  // Properties: the read, the type a write takes (any other is refused), and the write.
  ScriptValue (*read)(const NpapiMethods& object);
  ScriptValue::Type writeType;
  PropertyWrite (*write)(NpapiMethods& object, const ScriptValue& value);
};

const std::vector<NpapiMember>& npapiMembers();
// The plug-in's identifier table: every row's name, in the table's order.
std::vector<const char*> npapiIdentifierNames();
// Null when there is no member of that name (names compare exactly, as identifiers do).
const NpapiMember* findNpapiMember(std::string_view name);

}  // namespace ofc
