#include <iostream>

#include "activex_driver.h"

namespace ofc {

// The control is a Windows library: there is nothing to load here.
int runControlDriver(const HostOptions&, std::istream&, std::ostream&) {
  std::cerr << "ofcache: --via activex loads the Windows control and runs only on Windows\n";
  return 2;
}

}  // namespace ofc
