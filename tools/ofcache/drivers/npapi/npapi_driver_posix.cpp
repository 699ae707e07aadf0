#include <iostream>

#include "npapi_driver.h"

namespace ofc {

// The plug-in is a Windows library: there is nothing to load here.
int runPluginDriver(const HostOptions&, std::istream&, std::ostream&) {
  std::cerr << "ofcache: --via npapi loads the Windows plug-in and runs only on Windows\n";
  return 2;
}

}  // namespace ofc
