// Which item an operation means: its key, whether it lives in the no-domain space, and its
// scope. An item is one (key, domain, scope) triple; the domain is the page's domain unless
// bGlobal puts the item in the no-domain space. Passed as one value so that the flags cannot be
// swapped with each other or with the key.
#pragma once

#include <string>

namespace ofc {

// The scope flag `issession` of the statements, printed with %d as 1 or 0.
enum class Scope : int {
  Local = 0,    // the setLocalItem family: items with a lifetime
  Session = 1,  // the setItem family: items that end with the domain's session
};

constexpr int issession(Scope scope) {
  return static_cast<int>(scope);
}

struct ItemRef {
  std::string key;  // UTF-8, up to its first NUL
  bool bGlobal;     // true: the no-domain space (domain='')
  Scope scope;
};

// The lifetime the session writes pass: their timeout records the moment of the write.
constexpr long long kSessionLifetime = -1;

}  // namespace ofc
