// The class factories of the library's two classes, the control and its property page: static
// objects whose references, like their LockServer locks, hold the module.
#pragma once

#include <unknwn.h>

namespace ofc::ax {

// The factory of the class, or null when the library has no such class.
IClassFactory* classFactory(REFCLSID classId);

}  // namespace ofc::ax
