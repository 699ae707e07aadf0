// The control's class factory: one static object per process whose references, like its
// LockServer locks, hold the module.
#pragma once

#include <unknwn.h>

namespace ofc::ax {

IClassFactory& controlFactory();

}  // namespace ofc::ax
